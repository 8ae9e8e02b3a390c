#pragma once

#include <cstdint>

namespace tarvensim_sensors::builtin::low {

/// Where a site-based sensor sits: on a link's own frame (its pose is the link's world
/// transform) or on a sensor frame (its pose is that frame's world transform).
struct SensorLocation {
  enum class Tag : std::uint32_t { Link = 0, Frame = 1 };
  Tag tag = Tag::Link;
  /// A low-level link index, or an index into the sensor model's frames.
  std::uint64_t index = 0;
  friend bool operator==(const SensorLocation&, const SensorLocation&) = default;
};

}  // namespace tarvensim_sensors::builtin::low
