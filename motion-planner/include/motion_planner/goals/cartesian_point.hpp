#pragma once

// A goal given as an end-effector target: a world position and either a target
// orientation or none. Damped-least-squares IK from several seeds turns it into
// ranked collision-free joint goals, tried in rank order until one connects.

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Geometry>

#include "motion_planner/planner/planner.hpp"
#include "tarvensim_ik/damped_least_squares.hpp"

namespace motion_planner::goals {

struct OrientationConstraint {
  /// Unit quaternion of the target orientation.
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  /// Radians.
  float tolerance = 0.0f;
};

/// One IK solution.
struct IkCandidate {
  std::vector<float> positions;
  /// Set once checked against the target.
  std::optional<float> position_error;
  std::optional<float> orientation_error;
  /// 0 is the start configuration.
  std::uint64_t seed_index = 0;
  float residual = 0.0f;
  float distance_from_start = 0.0f;

  /// Residual, present errors and positions all finite (the distance is not tested).
  bool is_finite() const;
};

struct CartesianPointPlanGoal {
  /// Absent for a position-only goal.
  std::optional<OrientationConstraint> orientation;
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// Metres.
  float position_tolerance = 0.0f;
  tarvensim_ik::damped_least_squares::DlsConfig ik;
  /// Values below 1 count as 1 (the start configuration only).
  std::uint64_t num_ik_seeds = 1;
  std::uint64_t seed = 0;

  std::expected<planner::CartesianPlanResult, planner::CollisionCheckerError> plan_with(
      const planner::Planner& planner, const context::PlanContext& context, planner::PlanState& state) const;
};

/// The goal ranking: ascending by distance from start, residual, position error
/// (absent: +∞), orientation error (absent: 0), then seed index; floats by IEEE
/// total order.
bool ranks_before(const IkCandidate& a, const IkCandidate& b);

/// (|translation difference|, |axis-angle rotation error|) of `pose` against `target`.
std::pair<float, float> pose_error_components(const tarvensim_hl::model::Pose& target,
                                              const tarvensim_hl::model::Pose& pose);

/// The ranked collision-free goals of a Cartesian goal and what it took to find them.
struct SampledJointGoalSet {
  std::vector<IkCandidate> goals;
  planner::PlanningDiagnostics diagnostics;
  planner::PlanningTimings timings;
};

/// Tries the goals in rank order within the planner's attempt budget; `clock` is the
/// start of the whole plan.
std::expected<planner::CartesianPlanResult, planner::CollisionCheckerError> plan_sampled_joint_goal_set(
    const planner::Planner& planner, const context::PlanContext& context, planner::PlanState& state,
    std::span<const float> start, SampledJointGoalSet goal_set, std::chrono::steady_clock::time_point clock);

}  // namespace motion_planner::goals
