#include <chrono>
#include <cmath>
#include <vector>

#include "motion_planner/planner/planner.hpp"

namespace motion_planner::planner {

namespace {

using Clock = std::chrono::steady_clock;

void append_position(std::vector<float>& out, const tarvensim_hl::model::Pose& pose) {
  out.insert(out.end(), {pose.position.x(), pose.position.y(), pose.position.z()});
}

}  // namespace

std::expected<std::vector<float>, CollisionCheckerError> Planner::sample_end_effector_path(
    const context::PlanContext& context, PlanState& state, const path::JointPath& path, std::uint64_t max_points,
    float resolution) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  std::vector<float> out;
  const std::uint64_t w = path.num_waypoints();
  if (w == 0) return out;
  const std::vector<float> segments = path.segment_lengths(space_);
  float total = 0.0f;
  for (const float l : segments) total += l;

  const auto pose_at = [&](std::span<const float> q) -> collision_checker::Expected {
    const auto pose = query_plan_.end_effector_pose_with_state(context, state.collision, q);
    if (!pose) return std::unexpected(pose.error());
    append_position(out, *pose);
    return {};
  };
  if (!(total > 0.0f) || w == 1) {
    if (auto done = pose_at(path.waypoint(0)); !done) return std::unexpected(done.error());
    return out;
  }

  const float res = std::isfinite(resolution) && resolution > 0.0f ? resolution : 0.05f;
  std::uint64_t n = static_cast<std::uint64_t>(std::ceil(total / res)) + 1;
  n = n < 2 ? 2 : std::min(n, std::max<std::uint64_t>(max_points, 2));

  std::vector<float> q(path.dim);
  std::uint64_t segment = 0;
  float before = 0.0f;  // arc length before the current segment
  for (std::uint64_t k = 0; k < n; ++k) {
    const float s = total * static_cast<float>(k) / static_cast<float>(n - 1);
    while (segment + 1 < segments.size() && s > before + segments[segment]) before += segments[segment++];
    const float l = segments[segment];
    const float u = l > 0.0f ? std::clamp((s - before) / l, 0.0f, 1.0f) : 0.0f;
    space_.interpolate(path.waypoint(segment), path.waypoint(segment + 1), u, q);
    if (auto done = pose_at(q); !done) return std::unexpected(done.error());
  }
  return out;
}

std::expected<std::vector<float>, CollisionCheckerError> Planner::sample_end_effector_trajectory_points(
    const context::PlanContext& context, PlanState& state, const std::vector<trajectory::TrajectoryPoint>& points) const {
  if (auto owner = check_owner(context, state); !owner) return std::unexpected(owner.error());
  std::vector<float> out;
  out.reserve(points.size() * 3);
  for (const auto& point : points) {
    const auto pose = query_plan_.end_effector_pose_with_state(context, state.collision, point.positions);
    if (!pose) return std::unexpected(pose.error());
    append_position(out, *pose);
  }
  return out;
}

collision_checker::Expected Planner::populate_joint_end_effector_waypoints(
    const context::PlanContext& context, PlanState& state, JointPlanResult& result,
    const std::optional<EndEffectorSampling>& option) const {
  if (!option || !result.path) return {};
  const auto since = Clock::now();
  auto samples = sample_end_effector_path(context, state, *result.path, option->max_points, option->resolution);
  if (!samples) return std::unexpected(samples.error());
  result.end_effector_waypoints = std::move(*samples);
  const Duration took = elapsed_since(since);
  result.timings.end_effector_path_sampling = result.timings.end_effector_path_sampling + took;
  result.timings.total = result.timings.total + took;
  return {};
}

collision_checker::Expected Planner::populate_joint_trajectory_end_effector_waypoints(const context::PlanContext& context,
                                                                                      PlanState& state,
                                                                                      JointPlanResult& result,
                                                                                      bool flag) const {
  if (!flag || !result.trajectory) return {};
  const auto since = Clock::now();
  auto samples = sample_end_effector_trajectory_points(context, state, result.trajectory->points());
  if (!samples) return std::unexpected(samples.error());
  result.trajectory_end_effector_waypoints = std::move(*samples);
  const Duration took = elapsed_since(since);
  result.timings.end_effector_path_sampling = result.timings.end_effector_path_sampling + took;
  result.timings.total = result.timings.total + took;
  return {};
}

}  // namespace motion_planner::planner
