#pragma once

// The arm of arm7_scene.xml with a frozen copy of its world, the plan of its chain,
// and a collision state: the set-up of every collision-checker test.

#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "motion_planner/state_space/joint_space.hpp"
#include "tarvensim_ik_testing/arm7_world.hpp"

namespace motion_planner_testing {

struct Arm7Scene {
  explicit Arm7Scene(const char* file = "arm7_scene.xml")
      : arm(file),
        snapshot(motion_planner::scene_snapshot::PlanningSceneSnapshot::from_data(arm.model, arm.state)),
        context(motion_planner::context::PlanContext::create(arm.ref(), snapshot).value()),
        plan(arm.model, arm.chain),
        state(context),
        space(motion_planner::state_space::JointSpace::from_chain(arm.viewer.scene(), arm.chain)) {}

  /// The collider of a named geometry.
  std::uint64_t collider(const std::string& geom) const {
    const auto& apparent = arm.viewer.apparent();
    return apparent.geom_low_maps.at(apparent.geom_names.at(geom)).first_collider;
  }

  /// The world's full position vector with the chain at `q`.
  std::vector<float> world_positions(const std::vector<float>& q) const {
    std::vector<float> full = snapshot.dof_positions;
    for (std::size_t i = 0; i < q.size(); ++i) full[arm.chain.dof_pos_indices[i]] = q[i];
    return full;
  }

  motion_planner::collision_checker::CollisionCheck check(const std::vector<float>& q) {
    auto result = plan.check_collision_inner(context, state, q);
    EXPECT_TRUE(result.has_value()) << result.error().message();
    return result.value_or(motion_planner::collision_checker::CollisionCheck{});
  }

  tarvensim_ik_testing::Arm7World arm;
  motion_planner::scene_snapshot::PlanningSceneSnapshot snapshot;
  motion_planner::context::PlanContext context;
  motion_planner::collision_checker::CollisionQueryPlan plan;
  motion_planner::collision_checker::CollisionState state;
  motion_planner::state_space::JointSpace space;
};

/// Reaching forward over the obstacle's side at j1 = 0; j1 = ±0.5 passes either side.
inline std::vector<float> reaching(float j1, float j2 = 1.0f) { return {j1, j2, 0, 0, 0, 0, 0}; }

}  // namespace motion_planner_testing
