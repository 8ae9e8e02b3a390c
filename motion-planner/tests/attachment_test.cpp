#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/arm7_scene.hpp"

namespace {

using motion_planner::collision_checker::CollisionQueryPlan;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::reaching;
using tarvensim_core::utils::OrderedPair;
using Names = std::vector<std::string>;

/// A turned grasp, relative to the frame of the low-level link carrying the hand (link7's).
tarvensim_hl::model::Pose grasp() {
  return {Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f(1, 2, 2).normalized())), {0.01f, -0.02f, 0.3f}};
}
/// The cube just past the hand (which sits 8 cm out from link7), overlapping its box by
/// 1 cm and clear of link7's capsule.
tarvensim_hl::model::Pose holding() { return {Eigen::Quaternionf::Identity(), {0.06f, 0.0f, 0.115f}}; }

constexpr std::uint64_t kHandLink = 9, kCubeLink = 2;

/// The hand pointing down 2.5 cm above the obstacle's top when j1 = 0: the arm clears
/// it, a cube held below the hand does not.
std::vector<float> hovering(float j1) { return {j1, 0.588f, 0, 0.666f, 0, 1.888f, 0}; }

/// The sweep from beside the obstacle to over it.
motion_planner::collision_checker::MotionCheck sweep(Arm7Scene& s) {
  const auto motion = s.plan.check_motion_in_space_with_state(s.context, s.state, hovering(0.8f), hovering(0.0f),
                                                              s.space, 0.01f);
  EXPECT_TRUE(motion.has_value());
  return motion.value_or(motion_planner::collision_checker::MotionCheck{});
}

TEST(Attachment, HeldCubeFollowsTheHandAtTheGrasp) {
  Arm7Scene s;
  ASSERT_TRUE(s.plan.attach_body(s.arm.model, "cube", "hand", Names{"hand"}, grasp()).has_value());
  EXPECT_EQ(s.plan.affected_links().back(), kCubeLink);
  for (const float j1 : {0.5f, 0.8f, -0.7f}) {
    ASSERT_TRUE(s.plan.update_transforms(s.context, s.state, reaching(j1, 0.6f)).has_value());
    const auto& hand = s.state.working.transforms[kHandLink];
    const auto& cube = s.state.working.transforms[kCubeLink];
    const Eigen::Matrix3f hand_rotation = hand.rotation.transpose();
    const Eigen::Matrix3f expected_rotation = hand_rotation * grasp().rotation.toRotationMatrix();
    EXPECT_TRUE(cube.translation.isApprox(hand.translation + hand_rotation * grasp().position, 1e-6f));
    EXPECT_TRUE(cube.rotation.transpose().isApprox(expected_rotation, 1e-6f));
  }
}

TEST(Attachment, HeldCubeHitsTheObstacleButNotTheIgnoredGripper) {
  Arm7Scene s;
  EXPECT_TRUE(sweep(s).collision_free);
  // Without ignored gripper links the cube touches the hand that holds it.
  ASSERT_TRUE(s.plan.attach_body(s.arm.model, "cube", "hand", Names{}, holding()).has_value());
  const auto gripping = s.check(reaching(0.8f));
  EXPECT_FALSE(gripping.collision_free);
  EXPECT_EQ(gripping.first_collision, std::pair(s.collider("cube_geom"), s.collider("hand_geom")));

  ASSERT_TRUE(s.plan.attach_body(s.arm.model, "cube", "hand", Names{"hand"}, holding()).has_value());
  EXPECT_TRUE(s.check(reaching(0.8f)).collision_free);
  EXPECT_TRUE(s.plan.ignored_pairs().contains(OrderedPair::from({s.collider("cube_geom"), s.collider("hand_geom")})));
  // The held cube hits the obstacle that the bare arm clears.
  const auto held = sweep(s);
  EXPECT_FALSE(held.collision_free);
  ASSERT_TRUE(held.collision.has_value());
  EXPECT_EQ(held.collision->first_collision, std::pair(s.collider("obstacle_box"), s.collider("cube_geom")));

  s.plan.detach_body(s.arm.model);
  EXPECT_FALSE(s.plan.attachment().has_value());
  EXPECT_TRUE(s.plan.ignored_pairs().empty());
  EXPECT_EQ(s.plan.affected_links().back(), kHandLink);
  EXPECT_TRUE(sweep(s).collision_free);
}

TEST(Attachment, BadNamesFailAndChangeNothing) {
  Arm7Scene s;
  ASSERT_TRUE(s.plan.attach_body(s.arm.model, "cube", "hand", Names{"hand"}, grasp()).has_value());
  const auto links = s.plan.affected_links();
  const auto colliders = s.plan.chain_collider_indices();
  const auto ignored = s.plan.ignored_pairs();
  const auto broad_phase = s.plan.broad_phase();
  const std::vector<std::pair<std::function<bool()>, std::string>> cases{
      {[&] { return s.plan.attach_body(s.arm.model, "ghost", "hand", Names{}, grasp()).has_value(); }, "ghost"},
      {[&] { return s.plan.attach_body(s.arm.model, "cube", "wrist", Names{}, grasp()).has_value(); }, "wrist"},
      {[&] { return s.plan.attach_body(s.arm.model, "cube", "hand", Names{"hand", "finger"}, grasp()).has_value(); },
       "finger"},
      {[&] { return s.plan.attach_body(s.arm.model, "target", "hand", Names{}, grasp()).has_value(); }, "target"},
      {[&] { return s.plan.set_excluded_bodies(s.arm.model, Names{"table", "ghost"}).has_value(); }, "ghost"},
  };
  for (const auto& [call, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call());
    EXPECT_EQ(s.plan.affected_links(), links);
    EXPECT_EQ(s.plan.chain_collider_indices(), colliders);
    EXPECT_EQ(s.plan.ignored_pairs(), ignored);
    EXPECT_EQ(s.plan.broad_phase(), broad_phase);
    EXPECT_EQ(s.plan.attachment()->body_link, kCubeLink);
  }
}

TEST(Attachment, HeldBodyAmongTheGripperLinksAddsNoSelfPair) {
  Arm7Scene s;
  ASSERT_TRUE(s.plan.attach_body(s.arm.model, "cube", "hand", Names{"cube", "hand"}, holding()).has_value());
  for (const OrderedPair& p : s.plan.ignored_pairs()) EXPECT_NE(p.low, p.high);
  // "hand" is carried by link7's low-level link: its capsule and the hand's box.
  EXPECT_EQ(s.plan.ignored_pairs().size(), 2u);
}

TEST(Exclusions, ExcludedBodiesStopCollidingWithTheChain) {
  Arm7Scene s;
  EXPECT_FALSE(s.check(reaching(0.0f)).collision_free);
  ASSERT_TRUE(s.plan.set_excluded_bodies(s.arm.model, Names{"obstacle"}).has_value());
  EXPECT_EQ(s.plan.excluded_pairs().size(), s.plan.chain_collider_indices().size());
  EXPECT_TRUE(s.check(reaching(0.0f)).collision_free);
  // An empty list clears them.
  ASSERT_TRUE(s.plan.set_excluded_bodies(s.arm.model, Names{}).has_value());
  EXPECT_TRUE(s.plan.excluded_pairs().empty());
  EXPECT_FALSE(s.check(reaching(0.0f)).collision_free);
}

TEST(Exclusions, ExclusionsSetBeforeAnAttachmentDoNotCoverTheHeldBody) {
  Arm7Scene s;
  ASSERT_TRUE(s.plan.set_excluded_bodies(s.arm.model, Names{"obstacle"}).has_value());
  ASSERT_TRUE(s.plan.attach_body(s.arm.model, "cube", "hand", Names{"hand"}, holding()).has_value());
  const OrderedPair held_vs_obstacle = OrderedPair::from({s.collider("obstacle_box"), s.collider("cube_geom")});
  EXPECT_FALSE(s.plan.ignored_pairs().contains(held_vs_obstacle));
  const auto hit = s.check(hovering(0.0f));
  EXPECT_FALSE(hit.collision_free);
  EXPECT_EQ(hit.first_collision, std::pair(held_vs_obstacle.low, held_vs_obstacle.high));

  // Setting them again takes the held body's colliders in.
  ASSERT_TRUE(s.plan.set_excluded_bodies(s.arm.model, Names{"obstacle"}).has_value());
  EXPECT_TRUE(s.plan.ignored_pairs().contains(held_vs_obstacle));
  EXPECT_TRUE(s.check(hovering(0.0f)).collision_free);
  s.plan.clear_excluded_bodies(s.arm.model);
  EXPECT_TRUE(s.plan.excluded_pairs().empty());
  EXPECT_EQ(s.plan.ignored_pairs().size(), 2u);  // the held cube against link7 and the hand
}

}  // namespace
