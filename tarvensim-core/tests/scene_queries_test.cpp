// Queries of a built scene used by other subsystems: the position check, the
// spherical joint transform, link paths, ordered pairs and a joint's axis columns.

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "low_scene_fixtures.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/model/joint/calc_spherical.hpp"
#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace {

using namespace low_scene_fixtures;
using tarvensim_core::model::joint::calc_spherical;
using tarvensim_core::model::joint::InvalidDofPos;
using tarvensim_core::utils::LinkTraversalPath;
using tarvensim_core::utils::OrderedPair;
using testing::ElementsAre;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Passes one quaternion at a time to the check. The translation takes positions 0 to 2 and the
// quaternion 3 to 6 in x, y, z, w order, so with x, y and z zero the norm is simply |w|.
TEST(ValidDofPos, ChecksTheNormOfEverySphericalQuaternion) {
  const LowPhySceneBuilder builder = free_body();
  const auto& joints = builder.scene.joints;
  struct Case {
    const char* name;
    float w;
    bool valid;
  };
  // The two near-unit rows bracket the tolerance: an error of 0.00005 passes and one of 0.0002
  // fails. The NaN row matters because any ordered comparison with NaN is false, so a test written
  // as "error greater than tolerance" would let it through.
  const Case cases[] = {
      {"unit", 1.0f, true},
      {"norm off by 0.5e-4", 1.00005f, true},
      {"norm off by 2e-4", 1.0002f, false},
      {"NaN", kNaN, false},
      {"infinite", std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The translation coordinates are not checked, whatever they hold.
    const std::vector<float> q{kNaN, 1e30f, -5.0f, 0.0f, 0.0f, 0.0f, c.w};
    const auto result = joints.valid_dof_pos(q);
    EXPECT_EQ(result.has_value(), c.valid);
    if (!result) {
      // The index is a position coordinate, the first of the quaternion, and not the number of the
      // joint.
      EXPECT_EQ(result.error().index, 3u);
      // A plain float matcher would fail the NaN case, since NaN differs from itself; this one
      // takes two NaNs as equal.
      EXPECT_THAT(result.error().values[3], testing::NanSensitiveFloatEq(c.w)) << "reported as given";
    }
  }
}

TEST(ValidDofPos, Messages) {
  EXPECT_EQ((InvalidDofPos{.index = 3, .values = {0.0f, 0.0f, 0.0f, 2.0f}}.message()),
            "The dof pos at index 3 is invalid: [0.0, 0.0, 0.0, 2.0], it should be a normalized quaternion.");
  EXPECT_EQ((InvalidDofPos{.index = 2, .values = {0.5f, kNaN, 0.0f, 1.0f}}.message()),
            "The dof pos at index 2 is invalid: [0.5, NaN, 0.0, 1.0], it should be a normalized quaternion.");

  // The branched tree's spherical joint starts at position 2; its first bad quaternion is reported.
  const LowPhySceneBuilder builder = branched_tree();
  // Positions 0 and 1 belong to the two joints before the spherical one, 2 to 5 are its
  // quaternion, and 6 and 7 belong to the joints after it. Here the norm is 0.
  const std::vector<float> q{0.3f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const auto invalid = builder.scene.joints.valid_dof_pos(q);
  EXPECT_EQ(invalid.error().message(),
            "The dof pos at index 2 is invalid: [0.0, 0.0, 0.0, 0.0], it should be a normalized quaternion.");
  EXPECT_EQ(invalid.error().joint, 2u) << "the third joint holds it";
}

TEST(ValidDofPos, TakesExactlyThePositionCount) {
  const LowPhySceneBuilder builder = free_body();
  const std::vector<float> too_short{0, 0, 0, 0, 0, 0};
  const std::vector<float> too_long{0, 0, 0, 0, 0, 0, 1, 0};
  // A wrong length ends in a fault, while a bad quaternion comes back as an error value the caller
  // can inspect.
  EXPECT_EQ(fault_message([&] { (void)builder.scene.joints.valid_dof_pos(too_short); }),
            "dof pos has 6 values, but the joints have 7 position coordinates");
  EXPECT_EQ(fault_message([&] { (void)builder.scene.joints.valid_dof_pos(too_long); }),
            "dof pos has 8 values, but the joints have 7 position coordinates");
  // A scene without joints has zero position coordinates, so the empty list has the right length
  // and holds no quaternion to reject.
  EXPECT_TRUE(LowPhySceneBuilder{tarvensim_core::model::options::Options{}}.scene.joints.valid_dof_pos({}).has_value());
}

TEST(CalcSpherical, IsTheTransposedRotationOfTheQuaternion) {
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
  const auto [transform, velocity] = calc_spherical(q, Eigen::Vector3f(1, 2, 3));
  EXPECT_TRUE(transform.rotation.isApprox(q.toRotationMatrix().transpose(), 1e-6f));
  EXPECT_EQ(transform.translation, Eigen::Vector3f::Zero());
  // The angular part comes first and the linear part, zero for this joint, last. The comparison is
  // exact.
  EXPECT_EQ(velocity.data, (Eigen::Matrix<float, 6, 1>() << 1, 2, 3, 0, 0, 0).finished());

  // 90° about z: E maps parent coordinates into the rotated frame, x → −y.
  const float s = std::numbers::sqrt2_v<float> / 2;
  // Eigen's constructor takes w first, so this is w = z = cos 45°, unlike the position arrays,
  // which store w last.
  const auto quarter = calc_spherical(Eigen::Quaternionf(s, 0, 0, s), Eigen::Vector3f::Zero()).first;
  EXPECT_TRUE((quarter.rotation * Eigen::Vector3f::UnitX()).isApprox(-Eigen::Vector3f::UnitY(), 1e-6f));

  // Not normalised: a quaternion of norm 2 scales E by 4.
  const auto scaled = calc_spherical(Eigen::Quaternionf(2, 0, 0, 0), Eigen::Vector3f::Zero()).first;
  // The diagonal is w² + x² − y² − z² and the like, here 2² = 4. The form 1 − 2(y² + z²), which
  // Eigen uses, would give 1, so the two agree for unit quaternions only.
  EXPECT_EQ(scaled.rotation, 4.0f * Eigen::Matrix3f::Identity());
}

static_assert(tarven_utils::mem::object::Poolable<LinkTraversalPath>, "paths are taken from the object pools");

TEST(LinkTraversalPath, ListsTheLinkAndItsAncestors) {
  const LowPhySceneBuilder builder = branched_tree();
  LinkTraversalPath path;
  path.links = {9, 9};  // old contents are dropped
  // Follows the parents 4 → 3 → 1 → 0. The last argument decides whether the world link 0 closes
  // the list.
  path.rebuild_from(builder.scene.links, 4, false);
  EXPECT_THAT(path.links, ElementsAre(4u, 3u, 1u));
  path.rebuild_from(builder.scene.links, 4, true);
  EXPECT_THAT(path.links, ElementsAre(4u, 3u, 1u, 0u));
  path.rebuild_from(builder.scene.links, 0, false);
  EXPECT_TRUE(path.links.empty());
  EXPECT_EQ(fault_message([&] { path.rebuild_from(builder.scene.links, 6, false); }), "link index 6 out of range (6)");
}

TEST(OrderedPair, OrdersDistinctIndices) {
  EXPECT_EQ(OrderedPair::from({5, 2}), (OrderedPair{2, 5}));
  EXPECT_EQ(OrderedPair::from({2, 5}), (OrderedPair{2, 5}));
  EXPECT_EQ(fault_message([] { OrderedPair::from({3, 3}); }), "OrderedPair cannot have the same indices");
}

TEST(DofAxisSet, GivesAJointsColumns) {
  const LowPhySceneBuilder builder = branched_tree();
  const auto& scene = builder.scene;
  const auto spherical = scene.dof_axes.joint_axes(scene.joints[2]);
  ASSERT_EQ(spherical.size(), 3u);
  // Comparing addresses shows that the result is a view into the shared array and not a copy. It
  // starts at velocity index 2, after the two single-DOF joints.
  EXPECT_EQ(spherical.data(), &scene.dof_axes.axes[2]);
  auto broken = scene.joints[4];
  // The joint has one DOF, so starting at 7 asks for the range 7..8, one past the seven columns.
  // The change is made on a copy, and the scene stays as built.
  broken.dof_vel_start = 7;
  EXPECT_EQ(fault_message([&] { scene.dof_axes.joint_axes(broken); }), "dof axes 7..8 out of range (7)");
}

}  // namespace
