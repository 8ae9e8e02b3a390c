#include "motion_planner/planner/planner.hpp"

#include <chrono>

namespace motion_planner::planner {

namespace {

using Clock = std::chrono::steady_clock;
using collision_checker::CollisionCheck;

CollisionFailure failure_of(const CollisionCheck& check, CollisionStage stage) {
  return {check.first_collision, check.num_pairs_tested, check.num_contacts, stage};
}

}  // namespace

Planner::Planner(tarvensim_hl::model::chain::LinkChainRef chain)
    : chain_fingerprint_(chain.chain.fingerprint),
      space_(state_space::JointSpace::from_chain(chain.viewer.scene(), chain.chain)),
      query_plan_(chain.viewer.model(), chain.chain),
      time_param_(time_param::TimeParameterizer::with_default_limits(space_.dims())) {}

Planner& Planner::with_time_param(time_param::TimeParameterizer time_param) {
  time_param_ = std::move(time_param);
  return *this;
}

collision_checker::Expected Planner::check_owner(const context::PlanContext& context, const PlanState& state) const {
  if (context.chain().chain.fingerprint != chain_fingerprint_ || state.chain_fingerprint != chain_fingerprint_) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::ForeignState{}});
  }
  return state.check_owner(context, space_);
}

std::expected<CollisionCheck, CollisionCheckerError> Planner::check_collision(const context::PlanContext& context,
                                                                              PlanState& state,
                                                                              std::span<const float> positions) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  return query_plan_.check_collision_inner(context, state.collision, positions);
}

std::expected<bool, CollisionCheckerError> Planner::is_collision_free(const context::PlanContext& context,
                                                                      PlanState& state,
                                                                      std::span<const float> positions) const {
  const auto check = check_collision(context, state, positions);
  if (!check) return std::unexpected(check.error());
  return check->collision_free;
}

std::expected<tarvensim_hl::model::Pose, CollisionCheckerError> Planner::end_effector_pose(
    const context::PlanContext& context, PlanState& state, std::span<const float> positions) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  return query_plan_.end_effector_pose_with_state(context, state.collision, positions);
}

std::expected<velkora_math::spatial::transform::PluckerTransform, CollisionCheckerError> Planner::chain_base_transform(
    const context::PlanContext& context, PlanState& state) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  return query_plan_.chain_base_transform_with_state(context, state.collision);
}

collision_checker::Expected Planner::attach_body(const tarvensim_core::model::Model& model,
                                                 const std::string& body_name, const std::string& mount_link_name,
                                                 std::span<const std::string> ignored_gripper_link_names,
                                                 const tarvensim_hl::model::Pose& grasp_offset) {
  return query_plan_.attach_body(model, body_name, mount_link_name, ignored_gripper_link_names, grasp_offset);
}

void Planner::detach_body(const tarvensim_core::model::Model& model) { query_plan_.detach_body(model); }

collision_checker::Expected Planner::set_excluded_bodies(const tarvensim_core::model::Model& model,
                                                         std::span<const std::string> names) {
  return query_plan_.set_excluded_bodies(model, names);
}

void Planner::clear_excluded_bodies(const tarvensim_core::model::Model& model) {
  query_plan_.clear_excluded_bodies(model);
}

std::expected<JointPositionsPlanResult, CollisionCheckerError> Planner::plan_between_joint_positions(
    const context::PlanContext& context, PlanState& state, std::span<const float> start,
    std::span<const float> goal) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  const auto clock = Clock::now();
  JointPositionsPlanResult result;

  const auto stage_start = Clock::now();
  const auto start_check = query_plan_.check_collision_inner(context, state.collision, start);
  result.timings.start_collision_check = elapsed_since(stage_start);
  if (!start_check) return std::unexpected(start_check.error());
  if (!start_check->collision_free) {
    result.status = PlanStatus::start_in_collision;
    result.collision_failure = failure_of(*start_check, CollisionStage::start);
    result.timings.total = elapsed_since(clock);
    return result;
  }

  const auto goal_start = Clock::now();
  const auto goal_check = query_plan_.check_collision_inner(context, state.collision, goal);
  result.timings.goal_collision_check = elapsed_since(goal_start);
  if (!goal_check) return std::unexpected(goal_check.error());
  if (!goal_check->collision_free) {
    result.status = PlanStatus::goal_in_collision;
    result.collision_failure = failure_of(*goal_check, CollisionStage::goal);
    result.timings.total = elapsed_since(clock);
    return result;
  }

  if (auto run = search_and_time(context, state, start, goal, result, clock); !run) {
    return std::unexpected(run.error());
  }
  return result;
}

std::expected<JointPositionsPlanResult, CollisionCheckerError> Planner::plan_between_prechecked_joint_positions(
    const context::PlanContext& context, PlanState& state, std::span<const float> start,
    std::span<const float> goal) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  JointPositionsPlanResult result;
  if (auto run = search_and_time(context, state, start, goal, result, Clock::now()); !run) {
    return std::unexpected(run.error());
  }
  return result;
}

collision_checker::Expected Planner::search_and_time(const context::PlanContext& context, PlanState& state,
                                                     std::span<const float> start, std::span<const float> goal,
                                                     JointPositionsPlanResult& result, Clock::time_point clock) const {
  const auto search_start = Clock::now();
  auto outcome = path_planner.plan(context, start, goal, space_, query_plan_, state);
  result.timings.path_planning = elapsed_since(search_start);
  if (!outcome) return std::unexpected(outcome.error());
  if (!outcome->path) {
    result.status = PlanStatus::plan_failed;
    result.timings.total = elapsed_since(clock);
    return {};
  }

  path::JointPath path = std::move(*outcome->path);
  const auto simplify_start = Clock::now();
  const auto simplified = simplifier.simplify_with_state(context, path, space_, query_plan_, state);
  result.timings.simplification = elapsed_since(simplify_start);
  if (!simplified) return std::unexpected(simplified.error());

  const auto time_start = Clock::now();
  result.trajectory = time_param_.parameterize(path, space_);
  result.timings.time_parameterization = elapsed_since(time_start);
  result.path = std::move(path);
  result.status = PlanStatus::success;
  result.timings.total = elapsed_since(clock);
  return {};
}

}  // namespace motion_planner::planner
