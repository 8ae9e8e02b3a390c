#pragma once

// Which step stage evaluates a sensor batch, and which shared quantities the batch
// needs computed before it runs.

#include <cstdint>

namespace tarvensim_sensors::low::model {

enum class SensorStage : std::uint8_t {
  /// Run by `UpdateKinematicsSensorStage`, right after forward kinematics.
  Kinematics = 0,
  /// Run by `UpdateDynamicsSensorStage`, once the contact forces are known.
  Dynamics = 1,
  /// Run by the ray-cast sensor stage.
  Raycast = 2,
};

/// A bit set over the quantities below.
struct SensorComputeFlags {
  std::uint8_t bits = 0;

  /// The dynamics stage hands every batch the per-link spatial accelerations.
  static const SensorComputeFlags LINK_ACCELERATIONS;
  /// The kinematics stage computes the world transform of every sensor frame.
  static const SensorComputeFlags FRAME_TRANSFORMS;
  /// The kinematics stage computes every sensor frame's velocity in its own axes.
  static const SensorComputeFlags FRAME_LOCAL_VELOCITIES;
  /// ... and in world axes (which needs the two quantities above first).
  static const SensorComputeFlags FRAME_GLOBAL_VELOCITIES;
  /// The batch reads the step's contacts and contact forces.
  static const SensorComputeFlags CONTACTS;

  constexpr bool empty() const { return bits == 0; }
  /// Whether any bit of `other` is set here.
  constexpr bool intersects(SensorComputeFlags other) const { return (bits & other.bits) != 0; }
  /// Whether every bit of `other` is set here.
  constexpr bool contains(SensorComputeFlags other) const { return (bits & other.bits) == other.bits; }

  constexpr SensorComputeFlags& operator|=(SensorComputeFlags other) {
    bits = static_cast<std::uint8_t>(bits | other.bits);
    return *this;
  }
  friend constexpr SensorComputeFlags operator|(SensorComputeFlags a, SensorComputeFlags b) { return a |= b; }
  friend constexpr bool operator==(SensorComputeFlags, SensorComputeFlags) = default;
};

inline constexpr SensorComputeFlags SensorComputeFlags::LINK_ACCELERATIONS{0x01};
inline constexpr SensorComputeFlags SensorComputeFlags::FRAME_TRANSFORMS{0x02};
inline constexpr SensorComputeFlags SensorComputeFlags::FRAME_LOCAL_VELOCITIES{0x04};
inline constexpr SensorComputeFlags SensorComputeFlags::FRAME_GLOBAL_VELOCITIES{0x08};
inline constexpr SensorComputeFlags SensorComputeFlags::CONTACTS{0x10};

}  // namespace tarvensim_sensors::low::model
