#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <cstddef>
#include <optional>
#include <string>

#include "tarven_testing/small_stack.hpp"
#include "scene_fixture.hpp"
#include "transform_matchers.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {
namespace {

using testing::affine;
using testing::fixture;
using testing::near_matrix;
using transform::Matrix4;

class StageTransforms : public ::testing::Test {
 protected:
  UsdStage stage = UsdStage::open(fixture("stage.usda")).value();

  Matrix4 world(const std::string& path) { return stage.world_transform(path).value().matrix; }
  Matrix4 local(const std::string& path) { return stage.local_transform(path).value().matrix; }
};

TEST_F(StageTransforms, AChildsWorldMatrixIsItsLocalTimesItsParentsWorld) {
  Matrix4 robot = affine(Eigen::Matrix3d::Identity(), {1, 2, 3});
  Matrix4 arm = affine(Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitZ()).toRotationMatrix(), Eigen::Vector3d::Zero());
  Matrix4 hand = affine(Eigen::Matrix3d::Identity(), {1, 0, 0});
  EXPECT_EQ(world("/Robot"), robot);
  EXPECT_EQ(world("/Robot"), local("/Robot"));
  EXPECT_TRUE(near_matrix(world("/Robot/Arm"), arm * robot));
  EXPECT_TRUE(near_matrix(world("/Robot/Arm/Hand"), hand * arm * robot));
  // The hand sits one unit along the arm's rotated x axis: (0, 1, 0) from the robot.
  EXPECT_TRUE(testing::transform_point(world("/Robot/Arm/Hand"), Eigen::Vector3d::Zero()).isApprox(Eigen::Vector3d(1, 3, 3)));
}

TEST_F(StageTransforms, AResetStackMakesTheWorldMatrixTheLocalOne) {
  EXPECT_EQ(world("/Robot/Arm/Detached"), affine(Eigen::Matrix3d::Identity(), {0, 0, 5}));
}

TEST_F(StageTransforms, ThePseudoRootAndUntransformedPrimsAreTheIdentity) {
  EXPECT_EQ(world("/"), Matrix4::Identity());
  EXPECT_EQ(local("/"), Matrix4::Identity());
  EXPECT_EQ(local("/Robot/Body"), Matrix4::Identity());
  EXPECT_EQ(world("/Robot/Body"), local("/Robot"));
}

TEST_F(StageTransforms, ErrorsPassThroughUnchangedOnEveryCall) {
  const std::string message =
      "invalid xformOp `xformOp:rotateX` (kind `rotateX`) on `/Robot/Arm/Broken`: expected numeric scalar, got "
      "authored type `uint`";
  EXPECT_EQ(stage.world_transform("/Robot/Arm/Broken").error().message(), message);
  EXPECT_EQ(stage.world_transform("/Robot/Arm/Broken").error().message(), message);
  EXPECT_EQ(stage.local_transform("/Robot/Absent").error().message(), "no prim at /Robot/Absent");
  EXPECT_EQ(stage.world_transform("/Robot/Arm/Broken/Deeper").error().message(),
            "no prim at /Robot/Arm/Broken/Deeper");
}

// Prims in a chain thousands deep: the stage opens, lists them and composes the deepest
// one's world matrix without recursion, on a thread with a small stack.
TEST(DeepStageTransforms, TheWorldMatrixOfAFiveThousandLevelChainSumsItsTranslations) {
  constexpr std::size_t kLevels = 5000;
  std::string text = "#usda 1.0\n";
  for (std::size_t i = 0; i < kLevels; ++i)
    text += "def Xform \"P\" {\ndouble3 xformOp:translate = (0, 0, 1)\nuniform token[] xformOpOrder = "
            "[\"xformOp:translate\"]\n";
  text += std::string(kLevels, '}') + "\n";
  testing::TempFolder folder;
  const std::filesystem::path file = folder.write("chain.usda", text);
  std::optional<UsdStage> stage;
  std::optional<Matrix4> deepest;
  std::size_t prims = 0;
  tarven_testing::run_on_small_stack([&] {
    stage = UsdStage::open(file).value();
    prims = stage->prims().size();
    std::string path;
    for (std::size_t i = 0; i < kLevels; ++i) path += "/P";
    deepest = stage->world_transform(path).value().matrix;
  });
  EXPECT_EQ(prims, kLevels);
  ASSERT_TRUE(deepest);
  EXPECT_EQ(*deepest, affine(Eigen::Matrix3d::Identity(), {0, 0, double{kLevels}}));
}

TEST_F(StageTransforms, APropertyPathAnswersForItsPrim) {
  EXPECT_EQ(world("/Robot.xformOp:translate"), world("/Robot"));
}

}  // namespace
}  // namespace velkora_usd_scene
