#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/state_space/planning_rng.hpp"
#include "support/arm7_scene.hpp"
#include "support/fcl_clearance.hpp"
#include "support/fcl_oracle.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"

namespace {

using motion_planner::collision_checker::MotionCheck;
using motion_planner::state_space::PlanningRng;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::fcl_clearance;
using motion_planner_testing::FclOracle;
using motion_planner_testing::reaching;

TEST(CollisionChecker, AgreesWithFclOnRandomConfigurations) {
  Arm7Scene s;
  FclOracle fcl(s.arm.viewer.scene());
  PlanningRng rng = PlanningRng::seed_from(2024);
  int compared = 0, colliding = 0;
  for (int i = 0; i < 2000; ++i) {
    std::vector<float> q(7);
    s.space.sample_uniform(q, rng);
    const double clearance = fcl_clearance(s, fcl, q);
    const auto check = s.check(q);
    // The checker's own kinematics places the hand where the engine's does.
    const auto& hand = s.state.working.transforms[9];
    const auto& engine_hand = s.arm.state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms[9];
    EXPECT_TRUE(hand.translation.isApprox(engine_hand.translation, 1e-5f));
    if (std::abs(clearance) <= 1e-3) continue;
    ++compared;
    EXPECT_EQ(check.collision_free, clearance > 0.0) << "configuration " << i << ", FCL clearance " << clearance;
    EXPECT_EQ(check.collision_free, check.num_contacts == 0);
    EXPECT_EQ(check.first_collision.has_value(), !check.collision_free);
    if (!check.collision_free) ++colliding;
  }
  EXPECT_GT(compared, 1900);
  EXPECT_GT(colliding, 100);
  EXPECT_LT(colliding, compared - 100);
}

TEST(CollisionChecker, MotionStopsAtTheFirstConfigurationFclFindsInContact) {
  Arm7Scene s;
  FclOracle fcl(s.arm.viewer.scene());
  const std::vector<float> from = reaching(-0.6f), to = reaching(0.6f);
  const float resolution = 0.05f;
  const auto motion = s.plan.check_motion_in_space_with_state(s.context, s.state, from, to, s.space, resolution);
  ASSERT_TRUE(motion.has_value());

  const std::uint64_t steps = 24;  // ceil(1.2 / 0.05)
  std::vector<float> q(7);
  std::uint64_t first = steps + 1;
  for (std::uint64_t k = 0; k <= steps; ++k) {
    s.space.interpolate(from, to, static_cast<float>(k) / static_cast<float>(steps), q);
    const double clearance = fcl_clearance(s, fcl, q);
    ASSERT_GT(std::abs(clearance), 1e-3) << "step " << k << " is too close to call";
    if (clearance < 0.0) {
      first = k;
      break;
    }
  }
  ASSERT_LT(first, steps);
  EXPECT_FALSE(motion->collision_free);
  EXPECT_EQ(motion->collision_fraction, static_cast<float>(first) / static_cast<float>(steps));
  EXPECT_EQ(motion->configurations_checked, first + 1);
  ASSERT_TRUE(motion->collision.has_value());
  EXPECT_FALSE(motion->collision->collision_free);
  const auto [a, b] = *motion->collision->first_collision;
  EXPECT_EQ(a, s.collider("obstacle_box"));
  EXPECT_GE(b, s.plan.chain_collider_indices().front());
}

TEST(CollisionChecker, MotionCountsBothEnds) {
  Arm7Scene s;
  const auto still = s.plan.check_motion_in_space_with_state(s.context, s.state, reaching(0.5f), reaching(0.5f),
                                                             s.space, 0.1f);
  ASSERT_TRUE(still.has_value());
  EXPECT_TRUE(still->collision_free);
  EXPECT_EQ(still->configurations_checked, 2u);
  EXPECT_FALSE(still->collision_fraction.has_value());

  // 0.5 → 0.8 on one side of the obstacle: ceil(0.3 / 0.1) = 3 steps, 4 configurations.
  const auto free = s.plan.check_motion_in_space_with_state(s.context, s.state, reaching(0.5f), reaching(0.8f),
                                                            s.space, 0.1f);
  ASSERT_TRUE(free.has_value());
  EXPECT_TRUE(free->collision_free);
  EXPECT_EQ(free->configurations_checked, 4u);

  const auto blocked = s.plan.check_motion_in_space_with_state(s.context, s.state, reaching(0.0f), reaching(0.5f),
                                                               s.space, 0.1f);
  ASSERT_TRUE(blocked.has_value());
  EXPECT_FALSE(blocked->collision_free);
  EXPECT_EQ(blocked->collision_fraction, 0.0f);
  EXPECT_EQ(blocked->configurations_checked, 1u);
}

TEST(CollisionChecker, FramesOutsideTheChainKeepTheSnapshot) {
  // The cube sunk into the obstacle in the frozen world: two colliders outside the
  // chain never collide with each other, wherever they are.
  Arm7Scene moved;
  const auto& scene = moved.arm.viewer.scene();
  const std::uint64_t cube_link = 2;
  const std::uint64_t first = scene.joints.joints.at(scene.links.at(1).joint).dof_pos_start;
  const Eigen::Vector3f shift = Eigen::Vector3f(0.55f, 0.0f, 0.6f) - moved.state.base.transforms[cube_link].translation;
  std::vector<float> positions = moved.snapshot.dof_positions;
  for (int k = 0; k < 3; ++k) positions[first + k] += shift[k];
  moved.arm.pose(positions);
  const auto snapshot = motion_planner::scene_snapshot::PlanningSceneSnapshot::from_data(moved.arm.model, moved.arm.state);
  const auto context = motion_planner::context::PlanContext::create(moved.arm.ref(), snapshot).value();
  motion_planner::collision_checker::CollisionState state(context);
  const auto check = moved.plan.check_collision_inner(context, state, reaching(0.5f));
  ASSERT_TRUE(check.has_value());
  EXPECT_TRUE(check->collision_free);
  EXPECT_EQ(check->num_pairs_tested, 0u);
  // The cube's frame is the snapshot's.
  EXPECT_TRUE(state.working.transforms[cube_link].translation.isApprox(Eigen::Vector3f(0.55f, 0.0f, 0.6f), 1e-5f));
}

TEST(CollisionChecker, EndEffectorPoseMatchesTheChainsOwn) {
  Arm7Scene s;
  PlanningRng rng = PlanningRng::seed_from(9);
  for (int i = 0; i < 20; ++i) {
    std::vector<float> q(7);
    s.space.sample_uniform(q, rng);
    const auto pose = s.plan.end_effector_pose_with_state(s.context, s.state, q);
    ASSERT_TRUE(pose.has_value());
    s.arm.pose(s.world_positions(q));
    const auto expected = s.arm.ref().get_end_effector_pose(s.arm.state);
    EXPECT_TRUE(pose->position.isApprox(expected.position, 1e-5f));
    EXPECT_NEAR(std::abs(pose->rotation.dot(expected.rotation)), 1.0f, 1e-5f);
    EXPECT_NEAR(pose->rotation.norm(), 1.0f, 1e-6f);
  }
  // The base is read from the snapshot, whatever the last configuration checked.
  s.arm.pose(s.snapshot.dof_positions);
  const auto base = s.plan.chain_base_transform_with_state(s.context, s.state);
  const auto expected = s.arm.ref().get_base_link_transform(s.arm.state);
  EXPECT_TRUE(base.translation.isApprox(expected.translation));
  EXPECT_TRUE(base.rotation.isApprox(expected.rotation));
}

}  // namespace
