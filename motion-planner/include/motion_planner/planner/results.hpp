#pragma once

// What a plan reports: its status, why a precheck failed, the path and trajectory
// found, the stage timings and, for a Cartesian goal, how its IK candidates fared.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "motion_planner/path.hpp"
#include "motion_planner/planner/timings.hpp"
#include "motion_planner/trajectory.hpp"

namespace motion_planner::planner {

enum class PlanStatus : std::uint8_t {
  success = 0,
  ik_failed = 1,
  start_in_collision = 2,
  goal_in_collision = 3,
  all_goals_in_collision = 4,
  goal_attempt_budget_exceeded = 5,
  plan_failed = 6,
};

/// The stable name of a status ("success", "ik_failed", …).
std::string_view status_name(PlanStatus status);

enum class CollisionStage : std::uint8_t { start, goal };

struct CollisionFailure {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> first_collision;
  std::uint64_t num_pairs_tested = 0;
  std::uint64_t num_contacts = 0;
  CollisionStage stage = CollisionStage::start;
};

struct JointPositionsPlanResult {
  std::optional<CollisionFailure> collision_failure;
  std::optional<trajectory::JointTrajectory> trajectory;
  /// The simplified path.
  std::optional<path::JointPath> path;
  PlanningTimings timings;
  PlanStatus status = PlanStatus::plan_failed;
};

struct JointPlanResult : JointPositionsPlanResult {
  /// One (x, y, z) world position per sample, flat.
  std::optional<std::vector<float>> end_effector_waypoints;
  std::optional<std::vector<float>> trajectory_end_effector_waypoints;
};

/// A converged IK candidate rejected because it collides.
struct RejectedIkCandidate {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> first_collision;
  std::uint64_t num_pairs_tested = 0;
  std::uint64_t num_contacts = 0;
  std::uint64_t seed_index = 0;
  float residual = 0.0f;
  float distance_from_start = 0.0f;
  /// No repair step exists: always false.
  bool repaired = false;
};

inline constexpr std::size_t kMaxRejectedCandidates = 8;

struct PlanningDiagnostics {
  std::optional<std::uint64_t> max_goal_attempts;
  /// The first `kMaxRejectedCandidates`, in evaluation order.
  std::vector<RejectedIkCandidate> rejected_collision_candidates;
  std::optional<float> best_ik_residual;
  std::optional<float> best_position_error;
  std::optional<float> best_orientation_error;
  std::uint64_t num_ik_candidates = 0;
  std::uint64_t num_converged_candidates = 0;
  std::uint64_t num_collision_free_candidates = 0;
  std::uint64_t num_planning_attempts = 0;
  bool position_only = false;
};

struct CartesianPlanResult {
  std::optional<PlanningDiagnostics> diagnostics;
  std::optional<CollisionFailure> collision_failure;
  std::optional<trajectory::JointTrajectory> trajectory;
  std::optional<path::JointPath> path;
  /// The joint positions that were planned to.
  std::optional<std::vector<float>> goal_config;
  std::optional<std::vector<float>> end_effector_waypoints;
  std::optional<std::vector<float>> trajectory_end_effector_waypoints;
  PlanningTimings timings;
  PlanStatus status = PlanStatus::plan_failed;
};

}  // namespace motion_planner::planner
