#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <limits>

#include "transform_matchers.hpp"
#include "velkora_usd_scene/transform/usd_transform.hpp"

namespace velkora_usd_scene::transform {
namespace {

using testing::affine;

std::array<double, 4> wxyz(const Eigen::Quaterniond& q) { return {q.w(), q.x(), q.y(), q.z()}; }

void expect_parts(const TransformParts& parts, const Eigen::Vector3d& translation, std::array<double, 4> rotation,
                  const Eigen::Vector3d& scale) {
  EXPECT_TRUE(parts.translation.isApprox(translation, 1e-12) || parts.translation == translation) << parts.translation;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(parts.rotation_wxyz[i], rotation[i], 1e-12) << "component " << i;
  EXPECT_TRUE((parts.scale - scale).cwiseAbs().maxCoeff() < 1e-12) << parts.scale;
}

TEST(Decompose, IdentityAndMirror) {
  auto identity = UsdTransform{}.decompose();
  ASSERT_TRUE(identity) << identity.error().message();
  expect_parts(*identity, Eigen::Vector3d::Zero(), {1, 0, 0, 0}, Eigen::Vector3d::Ones());

  auto mirror = UsdTransform{affine(Eigen::Matrix3d::Identity(), Eigen::Vector3d::Zero(), {-1, 1, 1})}.decompose();
  ASSERT_TRUE(mirror) << mirror.error().message();
  expect_parts(*mirror, Eigen::Vector3d::Zero(), {1, 0, 0, 0}, {-1, 1, 1});
}

TEST(Decompose, HalfTurnsTakeEachBranchOfTheQuaternionExtraction) {
  // The trace of a half turn is −1, so the largest diagonal term picks the branch.
  const std::pair<Eigen::Vector3d, std::array<double, 4>> cases[] = {
      {Eigen::Vector3d::UnitX(), {0, 1, 0, 0}},
      {Eigen::Vector3d::UnitY(), {0, 0, 1, 0}},
      {Eigen::Vector3d::UnitZ(), {0, 0, 0, 1}},
  };
  for (const auto& [axis, expected] : cases) {
    auto parts = UsdTransform{affine(Eigen::AngleAxisd(M_PI, axis).toRotationMatrix(), Eigen::Vector3d::Zero())}
                     .decompose();
    ASSERT_TRUE(parts) << parts.error().message();
    expect_parts(*parts, Eigen::Vector3d::Zero(), expected, Eigen::Vector3d::Ones());
  }
}

TEST(Decompose, ScaleRotationTranslationComeBackAsBuilt) {
  const Eigen::Quaterniond rotations[] = {
      Eigen::Quaterniond(Eigen::AngleAxisd(0.3, Eigen::Vector3d(1, 2, 3).normalized())),
      Eigen::Quaterniond(Eigen::AngleAxisd(2.9, Eigen::Vector3d(0.2, -1, 0.1).normalized())),
      Eigen::Quaterniond(Eigen::AngleAxisd(3.0, Eigen::Vector3d(-0.1, 0.3, 1).normalized())),
      Eigen::Quaterniond(Eigen::AngleAxisd(3.1, Eigen::Vector3d(1, 0.1, 0.2).normalized())),
  };
  const Eigen::Vector3d scales[] = {{1, 2, 3}, {-0.5, 4, 0.25}};
  for (const Eigen::Quaterniond& q : rotations) {
    for (const Eigen::Vector3d& scale : scales) {
      Eigen::Quaterniond positive = q.w() < 0 ? Eigen::Quaterniond(-q.coeffs()) : q;
      auto parts = UsdTransform{affine(q.toRotationMatrix(), {-1, 7, 0.5}, scale)}.decompose();
      ASSERT_TRUE(parts) << parts.error().message();
      expect_parts(*parts, {-1, 7, 0.5}, wxyz(positive), scale);
    }
  }
}

TEST(Decompose, RefusesWhatIsNotScaleRotationTranslation) {
  auto with = [](int row, int column, double value, Matrix4 m = Matrix4::Identity()) {
    m(row, column) = value;
    return m;
  };
  Matrix4 sheared = Matrix4::Identity();
  sheared(1, 0) = 0.01;
  const std::pair<Matrix4, const char*> cases[] = {
      {with(2, 1, std::numeric_limits<double>::quiet_NaN()), "cannot decompose non-finite USD transform"},
      {with(3, 0, std::numeric_limits<double>::infinity()), "cannot decompose non-finite USD transform"},
      {with(0, 3, 0.001), "cannot decompose non-affine USD transform"},
      {with(3, 3, 2.0), "cannot decompose non-affine USD transform"},
      {with(1, 1, 0.0), "cannot decompose singular USD transform"},
      {sheared, "cannot decompose sheared USD transform"},
  };
  for (const auto& [matrix, message] : cases) {
    auto parts = UsdTransform{matrix}.decompose();
    ASSERT_FALSE(parts) << matrix;
    EXPECT_EQ(parts.error().message(), message);
  }
}

}  // namespace
}  // namespace velkora_usd_scene::transform
