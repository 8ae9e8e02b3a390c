#pragma once

// The motion-planning facade of one chain: its joint space, collision query plan,
// search, simplifier and time-law settings and the optional outputs. A plan runs
// check start → goal configuration → check goal → search → simplify → time law →
// optional end-effector samples, every stage timed. Plans read the planner and
// write only their `PlanState`.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "motion_planner/planner/plan_state.hpp"
#include "motion_planner/planner/results.hpp"
#include "motion_planner/planner/rrt_connect.hpp"
#include "motion_planner/planner/simplifier.hpp"
#include "motion_planner/time_param.hpp"

namespace motion_planner::planner {

using collision_checker::CollisionCheckerError;

struct EndEffectorSampling {
  std::uint64_t max_points = 512;
  /// Joint-space distance between samples; 0.05 unless finite and positive.
  float resolution = 0.05f;
};

class Planner {
public:
  explicit Planner(tarvensim_hl::model::chain::LinkChainRef chain);

  Planner& with_time_param(time_param::TimeParameterizer time_param);

  /// Runs `goal` after checking that the context is of this planner's chain.
  template <class Goal>
  auto plan(const context::PlanContext& context, PlanState& state, Goal goal) const
      -> decltype(goal.plan_with(*this, context, state)) {
    if (context.chain().chain.fingerprint != chain_fingerprint_) {
      return std::unexpected(CollisionCheckerError{CollisionCheckerError::ForeignState{}});
    }
    return goal.plan_with(*this, context, state);
  }

  /// Checks start and goal, then plans.
  std::expected<JointPositionsPlanResult, CollisionCheckerError> plan_between_joint_positions(
      const context::PlanContext& context, PlanState& state, std::span<const float> start,
      std::span<const float> goal) const;
  /// Plans without collision prechecks (for goals already filtered).
  std::expected<JointPositionsPlanResult, CollisionCheckerError> plan_between_prechecked_joint_positions(
      const context::PlanContext& context, PlanState& state, std::span<const float> start,
      std::span<const float> goal) const;

  std::expected<collision_checker::CollisionCheck, CollisionCheckerError> check_collision(
      const context::PlanContext& context, PlanState& state, std::span<const float> positions) const;
  std::expected<bool, CollisionCheckerError> is_collision_free(const context::PlanContext& context, PlanState& state,
                                                               std::span<const float> positions) const;
  std::expected<tarvensim_hl::model::Pose, CollisionCheckerError> end_effector_pose(
      const context::PlanContext& context, PlanState& state, std::span<const float> positions) const;
  std::expected<velkora_math::spatial::transform::PluckerTransform, CollisionCheckerError> chain_base_transform(
      const context::PlanContext& context, PlanState& state) const;

  collision_checker::Expected attach_body(const tarvensim_core::model::Model& model, const std::string& body_name,
                                          const std::string& mount_link_name,
                                          std::span<const std::string> ignored_gripper_link_names,
                                          const tarvensim_hl::model::Pose& grasp_offset);
  void detach_body(const tarvensim_core::model::Model& model);
  collision_checker::Expected set_excluded_bodies(const tarvensim_core::model::Model& model,
                                                  std::span<const std::string> names);
  void clear_excluded_bodies(const tarvensim_core::model::Model& model);

  /// End-effector positions (x, y, z flat) along `path` at about `resolution`
  /// arc-length spacing: n = min(ceil(L / res) + 1, max(max_points, 2)), at least 2;
  /// one position for a one-waypoint or zero-length path, none for an empty one.
  std::expected<std::vector<float>, CollisionCheckerError> sample_end_effector_path(
      const context::PlanContext& context, PlanState& state, const path::JointPath& path, std::uint64_t max_points,
      float resolution) const;
  /// One end-effector position per trajectory point.
  std::expected<std::vector<float>, CollisionCheckerError> sample_end_effector_trajectory_points(
      const context::PlanContext& context, PlanState& state,
      const std::vector<trajectory::TrajectoryPoint>& points) const;
  /// Fill the result's optional end-effector lists when the option (flag) is set and
  /// the result has a path (trajectory); the time goes to end-effector sampling and
  /// to the total.
  collision_checker::Expected populate_joint_end_effector_waypoints(const context::PlanContext& context,
                                                                    PlanState& state, JointPlanResult& result,
                                                                    const std::optional<EndEffectorSampling>& option) const;
  collision_checker::Expected populate_joint_trajectory_end_effector_waypoints(const context::PlanContext& context,
                                                                               PlanState& state,
                                                                               JointPlanResult& result,
                                                                               bool flag) const;

  /// "collision state belongs to a different model shape" unless the context and
  /// the state belong to this planner's chain and shape.
  collision_checker::Expected check_owner(const context::PlanContext& context, const PlanState& state) const;

  const state_space::JointSpace& space() const { return space_; }
  std::uint64_t dims() const { return space_.dims(); }
  const collision_checker::CollisionQueryPlan& query_plan() const { return query_plan_; }
  const time_param::TimeParameterizer& time_param() const { return time_param_; }

  RrtConnectPlanner path_planner;
  PathSimplifier simplifier;
  std::optional<std::uint64_t> max_goal_attempts;
  std::optional<EndEffectorSampling> end_effector_sampling;
  bool return_trajectory_end_effector_waypoints = false;

private:
  /// The prechecked pipeline continuing `result`'s clock and timings.
  collision_checker::Expected search_and_time(const context::PlanContext& context, PlanState& state,
                                              std::span<const float> start, std::span<const float> goal,
                                              JointPositionsPlanResult& result,
                                              std::chrono::steady_clock::time_point clock) const;

  std::array<std::uint64_t, 2> chain_fingerprint_;
  state_space::JointSpace space_;
  collision_checker::CollisionQueryPlan query_plan_;
  time_param::TimeParameterizer time_param_;
};

}  // namespace motion_planner::planner
