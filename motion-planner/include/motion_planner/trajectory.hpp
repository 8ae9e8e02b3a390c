#pragma once

// A timed joint-space trajectory: time-stamped points, positions linear in time
// between two points, velocities constant on each segment.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace motion_planner::trajectory {

struct TrajectoryPoint {
  /// One per chain DOF, in chain order (rad or m).
  std::vector<float> positions;
  /// Seconds from the start.
  float time = 0.0f;
};

class JointTrajectory {
public:
  /// From (time, positions) pairs in order. Faults with "trajectory must have at
  /// least two points" and "time stamps must be strictly increasing" (a NaN time
  /// fails the test). Equal position counts are not checked.
  explicit JointTrajectory(std::vector<std::pair<float, std::vector<float>>> points);

  /// Positions of the first point.
  std::uint64_t dim() const { return points_.empty() ? 0 : points_.front().positions.size(); }
  float duration() const { return points_.back().time - points_.front().time; }
  const std::vector<TrajectoryPoint>& points() const { return points_; }
  std::vector<std::vector<float>> point_positions() const;

  /// (i, f): t clamped into [t0, tN] (NaN stays NaN) lies in segment i (point i to
  /// i + 1), the first whose end time is not below t, at fraction f = (t − t_i)/dt
  /// (0 when dt ≤ 0).
  std::pair<std::uint64_t, float> find_segment(float t) const;
  /// out[j] = p_i[j] + f·(p_{i+1}[j] − p_i[j]) for j < |out|.
  void position_at(float t, std::span<float> out) const;
  /// out[j] = (p_{i+1}[j] − p_i[j]) / dt for j < |out| (0 when dt ≤ 0).
  void velocity_at(float t, std::span<float> out) const;

  /// Samples at roughly `sample_dt` spacing, both end points included, at most
  /// `max_points`: steps = min(max(ceil(duration / sample_dt), 1), max_points − 1),
  /// t_k = t0 + duration·(k / steps), the last exactly tN. One sample (the first
  /// point) for max_points = 1; the two end points when duration ≤ 2⁻²³. Faults
  /// with "sample_dt must be finite and positive" and "max_points must be positive".
  std::vector<std::vector<float>> sample_positions(float sample_dt, std::uint64_t max_points) const;
  /// The number of samples `sample_positions` gives for these arguments, without
  /// sampling (so that a caller can size the result first); faults as it does.
  std::uint64_t sample_count(float sample_dt, std::uint64_t max_points) const;
  /// The position samples and, per sample k of m, the velocity at
  /// t0 + duration·(k / max(m − 1, 1)), the last exactly tN.
  std::pair<std::vector<std::vector<float>>, std::vector<std::vector<float>>> sample_positions_and_velocities(
      float sample_dt, std::uint64_t max_points) const;

private:
  std::vector<TrajectoryPoint> points_;
};

}  // namespace motion_planner::trajectory
