#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/arm7_scene.hpp"
#include "tarvensim_hl/model/chain/link_chain_builder.hpp"

namespace {

using motion_planner::collision_checker::CollisionCheckerError;
using motion_planner::context::PlanContext;
using motion_planner::scene_snapshot::PlanningSceneSnapshot;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::reaching;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <class T>
std::string error_of(const std::expected<T, CollisionCheckerError>& result) {
  return result ? "no error" : result.error().message();
}

TEST(CollisionCheckerError, EveryTextWithItsTrigger) {
  Arm7Scene s;
  auto& plan = s.plan;
  auto& ctx = s.context;
  auto& state = s.state;
  const auto motion = [&](std::vector<float> from, std::vector<float> to, float resolution) {
    return error_of(plan.check_motion_in_space_with_state(ctx, state, from, to, s.space, resolution));
  };
  const auto check = [&](std::vector<float> q) { return error_of(plan.check_collision_inner(ctx, state, q)); };

  std::vector<float> with_nan = reaching(0.5f), with_inf = reaching(0.5f);
  with_nan[3] = kNaN;
  with_inf[6] = -kInf;
  const std::vector<std::pair<std::function<std::string()>, std::string>> cases{
      {[&] { return check({0, 0, 0, 0, 0, 0}); }, "chain dof position length mismatch: expected 7, got 6"},
      {[&] { return check(with_nan); }, "chain dof position at index 3 is not finite: NaN"},
      {[&] { return check(with_inf); }, "chain dof position at index 6 is not finite: -inf"},
      {[&] { return error_of(plan.end_effector_pose_with_state(ctx, state, with_nan)); },
       "chain dof position at index 3 is not finite: NaN"},
      {[&] { return motion(reaching(0), {0, 0, 0, 0, 0, 0, 0, 0}, 0.1f); },
       "chain dof position length mismatch: expected 7, got 8"},
      {[&] { return motion({0, 0}, {0, 0}, 0.1f); }, "chain dof position length mismatch: expected 7, got 2"},
      {[&] { return motion(reaching(0.5f), with_nan, 0.1f); }, "chain dof position at index 3 is not finite: NaN"},
      {[&] { return motion(reaching(0.5f), reaching(0.6f), 0.0f); }, "motion resolution must be finite and positive: 0"},
      {[&] { return motion(reaching(0.5f), reaching(0.6f), -0.5f); },
       "motion resolution must be finite and positive: -0.5"},
      {[&] { return motion(reaching(0.5f), reaching(0.6f), kNaN); },
       "motion resolution must be finite and positive: NaN"},
      {[&] { return motion(reaching(0.5f), reaching(0.6f), kInf); },
       "motion resolution must be finite and positive: inf"},
      // A finite but huge value on a limited hinge: the saturated step count, at once.
      {[&] { return motion(reaching(0.5f), reaching(1e30f), 0.01f); },
       "motion needs 18446744073709551615 interpolation steps, more than the limit of 1000000"},
      {[&] { return motion(reaching(0.5f), reaching(0.5f + 2.0f), 1e-6f); },
       "motion needs 2000000 interpolation steps, more than the limit of 1000000"},
      {[&] { return error_of(plan.set_excluded_bodies(s.arm.model, std::vector<std::string>{"nowhere"})); },
       "unknown body name for collision exclusion: nowhere"},
      {[&] {
         return error_of(plan.attach_body(s.arm.model, "target", "hand", {}, {}));
       },
       "unknown body name for collision exclusion: target (mocap bodies cannot be attached)"},
  };
  for (const auto& [trigger, text] : cases) EXPECT_EQ(trigger(), text);
}

TEST(CollisionCheckerError, TheSmallestResolutionIsAccepted) {
  Arm7Scene s;
  const auto still = s.plan.check_motion_in_space_with_state(s.context, s.state, reaching(0.5f), reaching(0.5f),
                                                             s.space, std::numeric_limits<float>::denorm_min());
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->configurations_checked, 2u);
}

TEST(CollisionCheckerError, AStateServesOnlyTheSnapshotItWasBuiltFor) {
  Arm7Scene s;
  const PlanningSceneSnapshot other = PlanningSceneSnapshot::from_data(s.arm.model, s.arm.state);
  const PlanContext other_context = PlanContext::create(s.arm.ref(), other).value();
  const std::string foreign = "collision state belongs to a different model shape";
  EXPECT_EQ(error_of(s.plan.check_collision_inner(other_context, s.state, reaching(0.5f))), foreign);
  EXPECT_EQ(error_of(s.plan.update_transforms(other_context, s.state, reaching(0.5f))), foreign);
  // Before the length check: the state is refused first.
  EXPECT_EQ(error_of(s.plan.check_collision_inner(other_context, s.state, {})), foreign);
  s.state.reset(other_context);
  EXPECT_TRUE(s.plan.check_collision_inner(other_context, s.state, reaching(0.5f)).has_value());
  EXPECT_EQ(error_of(s.plan.check_collision_inner(s.context, s.state, reaching(0.5f))), foreign);
}

TEST(CollisionCheckerError, ContextsRefuseForeignChainsAndSnapshots) {
  Arm7Scene s;
  // A copy of the model has a uid of its own: the chain belongs to the original.
  const tarvensim_core::model::Model copy = s.arm.model.clone();
  const tarvensim_hl::model::SceneTreeViewer copy_viewer(copy);
  const tarvensim_hl::model::chain::LinkChainRef foreign{copy_viewer, s.arm.chain};
  EXPECT_EQ(error_of(PlanContext::create(foreign, s.snapshot)), "link chain belongs to a different model");

  // A world of the bare arm holds 7 positions; the scene has 14.
  tarvensim_ik_testing::Arm7World bare;
  const PlanningSceneSnapshot short_snapshot = PlanningSceneSnapshot::from_data(bare.model, bare.state);
  EXPECT_EQ(error_of(PlanContext::create(s.arm.ref(), short_snapshot)),
            "snapshot dof position length mismatch: expected 14, got 7");
}

}  // namespace
