#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/state_space/joint_space.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_ik_testing/arm7_world.hpp"

namespace {

using motion_planner::state_space::DofBounds;
using motion_planner::state_space::JointSpace;
using motion_planner::state_space::kPi;
using motion_planner::state_space::kTwoPi;
using motion_planner::state_space::PlanningRng;
using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::model::joint::LowJointKind;

TEST(JointSpace, ConstantsAreTheFloatsOfPiAndTwoPi) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kTwoPi), 0x40C90FDBu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kPi), 0x40490FDBu);
}

TEST(JointSpace, ArmHasSixLimitedHingesAndOnePeriodic) {
  tarvensim_ik_testing::Arm7World arm;
  const JointSpace space = JointSpace::from_chain(arm.viewer.scene(), arm.chain);
  const std::vector<DofBounds> expected{{-2.9f, 2.9f, false}, {-1.8f, 1.8f, false}, {-2.9f, 2.9f, false},
                                        {-2.5f, 2.5f, false}, {-2.9f, 2.9f, false}, {-2.0f, 2.0f, false},
                                        {-kPi, kPi, true}};
  EXPECT_EQ(space.dims(), 7u);
  EXPECT_EQ(space.dofs(), expected);

  // Across ±π on the unlimited wrist, the short way; on a limited joint, the long way.
  const std::vector<float> a{0, 0.5f, 0, 0, 0, 0, 3.0f}, b{0, 0.5f, 0, 0, 0, 0, -3.0f};
  EXPECT_FLOAT_EQ(space.distance(a, b), 0.28318548f);
  std::vector<float> mid(7);
  space.interpolate(a, b, 0.5f, mid);
  EXPECT_NEAR(std::abs(mid[6]), kPi, 1e-6f);
  EXPECT_EQ(mid[1], 0.5f);
  const std::vector<float> c{3.0f, 0, 0, 0, 0, 0, 0}, d{-3.0f, 0, 0, 0, 0, 0, 0};
  EXPECT_FLOAT_EQ(space.distance(c, d), 6.0f);
}

/// A hand-built scene: one link per joint, each hanging from the world.
struct HandBuiltScene {
  explicit HandBuiltScene(std::vector<std::pair<LowJointKind, std::optional<std::pair<float, float>>>> joints) {
    scene.links.emplace_back();
    std::uint64_t pos = 0;
    for (const auto& [kind, limit] : joints) {
      LowJoint joint;
      joint.kind = kind;
      joint.dof_pos_start = pos;
      joint.link = scene.links.size();
      pos += joint.pos_count();
      if (limit) {
        joint.limit_index = scene.dof_constraints.dof_limits.size();
        scene.dof_constraints.dof_limits.push_back({{}, 0, 0, limit->first, limit->second});
      }
      tarvensim_core::model::link::Link link;
      link.parent = 0;
      link.joint = scene.joints.joints.size();
      chain.low_links.push_back(scene.links.size());
      scene.links.push_back(link);
      scene.joints.joints.push_back(joint);
    }
    scene.num_dof_pos = pos;
  }
  tarvensim_core::model::scene::LowPhyScene scene;
  tarvensim_hl::model::chain::LinkChain chain;
};

TEST(JointSpace, CoordinatesPerJointKind) {
  const HandBuiltScene built({{LowJointKind::Slide, std::pair{-0.5f, 0.25f}},
                              {LowJointKind::Slide, std::nullopt},
                              {LowJointKind::Hinge, std::pair{-1.0f, 1.0f}},
                              {LowJointKind::Hinge, std::nullopt},
                              {LowJointKind::Spherical, std::nullopt},
                              {LowJointKind::Translation, std::nullopt}});
  const DofBounds wide{-kPi, kPi, false};
  const std::vector<DofBounds> expected{{-0.5f, 0.25f, false}, wide, {-1.0f, 1.0f, false}, {-kPi, kPi, true},
                                        wide, wide, wide, wide, wide, wide, wide};
  EXPECT_EQ(JointSpace::from_chain(built.scene, built.chain).dofs(), expected);
}

TEST(JointSpace, PeriodicCoordinateGoesTheShortWay) {
  const JointSpace space({{-kPi, kPi, true}});
  const std::vector<float> a{3.0f}, b{-3.0f};
  EXPECT_FLOAT_EQ(space.distance(a, b), 0.28318548f);
  EXPECT_FLOAT_EQ(space.distance(a, b), kTwoPi - 6.0f);
  std::vector<float> mid(1);
  space.interpolate(a, b, 0.5f, mid);
  EXPECT_NEAR(std::abs(mid[0]), kPi, 1e-6f);
  // Not re-wrapped: past +π at t = 1.
  space.interpolate(a, b, 1.0f, mid);
  EXPECT_FLOAT_EQ(mid[0], 3.0f + (kTwoPi - 6.0f));

  const JointSpace straight({{-kPi, kPi, false}});
  EXPECT_FLOAT_EQ(straight.distance(a, b), 6.0f);
  straight.interpolate(a, b, 0.5f, mid);
  EXPECT_FLOAT_EQ(mid[0], 0.0f);
}

TEST(JointSpace, DistanceUsesTheCommonPrefix) {
  const JointSpace space({{-1, 1, false}, {-1, 1, false}, {-1, 1, false}});
  EXPECT_FLOAT_EQ(space.distance(std::vector<float>{0, 0, 0}, std::vector<float>{3, 4, 12}), 13.0f);
  EXPECT_FLOAT_EQ(space.distance(std::vector<float>{0, 0, 0}, std::vector<float>{3, 4}), 5.0f);
  const float none = space.distance({}, {});
  EXPECT_EQ(none, 0.0f);
  EXPECT_TRUE(std::signbit(none));
}

TEST(JointSpace, InterpolationFaultsOnShortSlices) {
  const JointSpace space({{-1, 1, false}, {-1, 1, false}});
  std::vector<float> out(2);
  EXPECT_THROW(space.interpolate(std::vector<float>{0}, std::vector<float>{1, 1}, 0.5f, out), tarven_utils::Fault);
  std::vector<float> short_out(1);
  EXPECT_THROW(space.interpolate(std::vector<float>{0, 0}, std::vector<float>{1, 1}, 0.5f, short_out),
               tarven_utils::Fault);
}

TEST(JointSpace, SamplingDrawsOncePerCoordinateWithinTheBounds) {
  const JointSpace space({{-2.0f, 1.0f, false}, {0.5f, 0.5f, false}, {-kPi, kPi, true}});
  PlanningRng rng = PlanningRng::seed_from(11);
  PlanningRng reference = PlanningRng::seed_from(11);
  for (int round = 0; round < 100; ++round) {
    std::vector<float> q(3);
    space.sample_uniform(q, rng);
    EXPECT_EQ(q[0], reference.range_float_inclusive(-2.0f, 1.0f));
    EXPECT_EQ(q[1], reference.range_float_inclusive(0.5f, 0.5f));
    EXPECT_EQ(q[1], 0.5f);
    EXPECT_EQ(q[2], reference.range_float_inclusive(-kPi, kPi));
  }
  // A shorter output fills only its own coordinates.
  std::vector<float> one(1);
  space.sample_uniform(one, rng);
  reference.next();
  EXPECT_EQ(rng.state(), reference.state());
}

TEST(JointSpace, SamplingFaultsOnEmptyOrInfiniteRanges) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<DofBounds, std::string>> cases{
      {{1.0f, -1.0f, false}, "cannot sample empty range"},
      {{std::nanf(""), 1.0f, false}, "cannot sample empty range"},
      {{-inf, 1.0f, false}, "non-finite range"},
      {{-3e38f, 3e38f, false}, "non-finite range"},
  };
  for (const auto& [bounds, message] : cases) {
    const JointSpace space({bounds});
    PlanningRng rng = PlanningRng::seed_from(1);
    std::vector<float> q(1);
    try {
      space.sample_uniform(q, rng);
      ADD_FAILURE() << "no fault for " << message;
    } catch (const tarven_utils::Fault& f) {
      EXPECT_EQ(f.message(), message);
    }
  }
}

}  // namespace
