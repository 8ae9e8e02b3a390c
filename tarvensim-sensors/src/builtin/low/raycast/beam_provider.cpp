#include "tarvensim_sensors/builtin/low/raycast/beam_provider.hpp"

#include <cmath>

namespace tarvensim_sensors::builtin::low::raycast {

namespace {

/// π / 180 in single precision.
constexpr float kDegree = 0.017453292f;

/// Sample `index` of `count` over [lo, hi] (degrees): the middle for a single
/// sample; a range of a full circle or more leaves out its end, which would repeat
/// its start.
float sample_angle(std::uint64_t index, std::uint64_t count, std::array<float, 2> range) {
  const auto [lo, hi] = range;
  if (count == 1) return (lo + hi) * 0.5f;
  const std::uint64_t divisions = std::abs(hi - lo) >= 360.0f ? count : count - 1;
  return lo + (hi - lo) * (static_cast<float>(index) / static_cast<float>(divisions));
}

}  // namespace

Eigen::Vector3f beam_direction(float az, float el) {
  const float a = az * kDegree, e = el * kDegree;
  return Eigen::Vector3f(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)).normalized();
}

BeamRay GridBeamProvider::beam(std::uint64_t i) const {
  return {Eigen::Vector3f::Zero(),
          beam_direction(sample_angle(i / vscan_, hscan_, hrange_), sample_angle(i % vscan_, vscan_, vrange_))};
}

BeamRay RingsBeamProvider::beam(std::uint64_t i) const {
  const std::uint64_t n = elevations_.size();
  return {Eigen::Vector3f::Zero(), beam_direction(sample_angle(i / n, hscan_, hrange_), elevations_[i % n])};
}

}  // namespace tarvensim_sensors::builtin::low::raycast
