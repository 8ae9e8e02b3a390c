#include "motion_planner/trajectory.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace motion_planner::trajectory {

namespace {

/// 2⁻²³, the 32-bit float epsilon: a shorter trajectory samples as its two ends.
constexpr float kEpsilon = 1.1920929e-7f;

void check_sampling_arguments(float sample_dt, std::uint64_t max_points) {
  if (!(std::isfinite(sample_dt) && sample_dt > 0.0f)) tarven_utils::fault("sample_dt must be finite and positive");
  if (max_points == 0) tarven_utils::fault("max_points must be positive");
}

/// The first n positions of point k (a shorter point faults).
std::span<const float> leading(const TrajectoryPoint& point, std::size_t n) {
  if (point.positions.size() < n) {
    tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", n, point.positions.size()));
  }
  return std::span<const float>(point.positions).first(n);
}

}  // namespace

JointTrajectory::JointTrajectory(std::vector<std::pair<float, std::vector<float>>> points) {
  if (points.size() < 2) tarven_utils::fault("trajectory must have at least two points");
  for (std::size_t k = 1; k < points.size(); ++k) {
    if (!(points[k].first > points[k - 1].first)) tarven_utils::fault("time stamps must be strictly increasing");
  }
  points_.reserve(points.size());
  for (auto& [time, positions] : points) points_.push_back({std::move(positions), time});
}

std::vector<std::vector<float>> JointTrajectory::point_positions() const {
  std::vector<std::vector<float>> out;
  out.reserve(points_.size());
  for (const TrajectoryPoint& p : points_) out.push_back(p.positions);
  return out;
}

std::pair<std::uint64_t, float> JointTrajectory::find_segment(float t) const {
  const float t0 = points_.front().time;
  const float tn = points_.back().time;
  // Clamping keeps a NaN time NaN.
  if (t < t0) t = t0;
  if (t > tn) t = tn;
  std::uint64_t lo = 0;
  if (points_.size() > 2) {
    std::uint64_t hi = points_.size() - 2;
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (points_[mid + 1].time < t) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
  }
  const float dt = points_[lo + 1].time - points_[lo].time;
  const float f = dt > 0.0f ? (t - points_[lo].time) / dt : 0.0f;
  return {lo, f};
}

void JointTrajectory::position_at(float t, std::span<float> out) const {
  const auto [i, f] = find_segment(t);
  const auto a = leading(points_[i], out.size());
  const auto b = leading(points_[i + 1], out.size());
  for (std::size_t j = 0; j < out.size(); ++j) {
    const float step = f * (b[j] - a[j]);
    out[j] = a[j] + step;
  }
}

void JointTrajectory::velocity_at(float t, std::span<float> out) const {
  const auto [i, f] = find_segment(t);
  const float dt = points_[i + 1].time - points_[i].time;
  if (!(dt > 0.0f)) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const auto a = leading(points_[i], out.size());
  const auto b = leading(points_[i + 1], out.size());
  for (std::size_t j = 0; j < out.size(); ++j) out[j] = (b[j] - a[j]) / dt;
}

std::uint64_t JointTrajectory::sample_count(float sample_dt, std::uint64_t max_points) const {
  check_sampling_arguments(sample_dt, max_points);
  if (max_points == 1) return 1;
  const float duration = points_.back().time - points_.front().time;
  if (duration <= kEpsilon) return 2;
  const std::uint64_t steps = std::max<std::uint64_t>(
      tarven_utils::saturating_cast<std::uint64_t>(std::ceil(duration / sample_dt)), 1);
  return std::min(steps, max_points - 1) + 1;
}

std::vector<std::vector<float>> JointTrajectory::sample_positions(float sample_dt, std::uint64_t max_points) const {
  const std::uint64_t count = sample_count(sample_dt, max_points);
  if (max_points == 1) return {points_.front().positions};
  const float t0 = points_.front().time;
  const float tn = points_.back().time;
  const float duration = tn - t0;
  if (duration <= kEpsilon) return {points_.front().positions, points_.back().positions};
  const std::uint64_t steps = count - 1;
  std::vector<std::vector<float>> out;
  out.reserve(steps + 1);
  const float n = static_cast<float>(steps);
  for (std::uint64_t k = 0; k <= steps; ++k) {
    const float fraction = static_cast<float>(k) / n;
    const float t = k == steps ? tn : t0 + duration * fraction;
    std::vector<float>& sample = out.emplace_back(dim());
    position_at(t, sample);
  }
  return out;
}

std::pair<std::vector<std::vector<float>>, std::vector<std::vector<float>>>
JointTrajectory::sample_positions_and_velocities(float sample_dt, std::uint64_t max_points) const {
  check_sampling_arguments(sample_dt, max_points);
  std::vector<std::vector<float>> positions = sample_positions(sample_dt, max_points);
  const std::uint64_t m = positions.size();
  const float t0 = points_.front().time;
  const float tn = points_.back().time;
  const float duration = tn - t0;
  const float d = static_cast<float>(std::max<std::uint64_t>(m - 1, 1));
  std::vector<std::vector<float>> velocities;
  velocities.reserve(m);
  for (std::uint64_t k = 0; k < m; ++k) {
    const float fraction = static_cast<float>(k) / d;
    const float t = k == m - 1 ? tn : t0 + duration * fraction;
    std::vector<float>& v = velocities.emplace_back(dim());
    velocity_at(t, v);
  }
  return {std::move(positions), std::move(velocities)};
}

}  // namespace motion_planner::trajectory
