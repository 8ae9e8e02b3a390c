#pragma once

#include <cstdint>

namespace tarvensim_sensors::builtin::low {

/// The axes a frame sensor reports in: the world's, the sensed frame's own, or those
/// of a sensor frame (its world transform and velocity come from the frame kinematics).
struct SensorReference {
  enum class Tag : std::uint64_t { World = 0, Local = 1, Object = 2 };
  Tag tag = Tag::World;
  /// The sensor frame index for `Object`; unused otherwise.
  std::uint64_t index = 0;
  friend bool operator==(const SensorReference&, const SensorReference&) = default;
};

}  // namespace tarvensim_sensors::builtin::low
