#pragma once

// Frame sensors on sites, links and geometries: pose, axes and velocity (read after
// forward kinematics) and linear acceleration (read after the dynamics), each in
// world axes, in the sensed frame's own axes or relative to a sensor frame.

#include <cstdint>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_sensors/builtin/low/sensor_location.hpp"
#include "tarvensim_sensors/builtin/low/sensor_reference.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"

namespace tarvensim_sensors::builtin::low {

/// The quaternion (x, y, z, w) of a rotation matrix, taken from the largest of the
/// trace and the diagonal entries so that the divisor s stays away from 0.
Eigen::Vector4f quaternion_xyzw(const Eigen::Matrix3f& m);

struct SiteKinematicsSensor {
  SensorLocation location;
  SensorReference reference;
  enum class Kind : std::uint8_t {
    FramePos = 0,
    FrameQuat = 1,
    FrameLinVel = 2,
    FrameAngVel = 3,
    XAxis = 4,
    YAxis = 5,
    ZAxis = 6
  };
  Kind kind = Kind::FramePos;
  friend bool operator==(const SiteKinematicsSensor&, const SiteKinematicsSensor&) = default;
};

/// With L, p the sensed frame's world rotation and origin and A, p_ref those of an
/// `Object` reference (ω_ref, v_ref its world velocity):
///   position     World p,        Local 0,         Object Aᵀ(p − p_ref)
///   quaternion   World q(L),     Local (0,0,0,1), Object q(AᵀL)
///   velocities   World (ω, v),   Local in the frame's axes, Object Aᵀ(ω − ω_ref), Aᵀ(v − v_ref)
///   axes         World L e_k,    Local e_k,       Object AᵀL e_k
/// The velocity difference adds no term for the offset between the two origins.
class SiteKinematicsSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<SiteKinematicsSensorBatch, SiteKinematicsSensor> {
public:
  static std::uint64_t value_count(const SiteKinematicsSensor& sensor) {
    return sensor.kind == SiteKinematicsSensor::Kind::FrameQuat ? 4 : 3;
  }
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const override;
  tarvensim_sensors::low::model::SensorComputeFlags get_prev_compute_flags() const override { return flags; }

  /// `FRAME_TRANSFORMS`, with both frame velocity flags when a sensor reads a velocity.
  tarvensim_sensors::low::model::SensorComputeFlags flags;
};

struct SiteDynamicsSensor {
  SensorLocation location;
  SensorReference reference;
  friend bool operator==(const SiteDynamicsSensor&, const SiteDynamicsSensor&) = default;
};

/// The linear acceleration of the sensed frame's origin, as an accelerometer reads it.
/// From the spatial acceleration (α, a) of the frame in its own axes and the frame's
/// angular velocity ω and origin velocity v in the same axes, the origin's classical
/// acceleration is a + ω × v; for a sensor frame (R_f, t_f) on link l,
///   a = R_fᵀ(a_l + α_l × t_f),  ω = R_fᵀ ω_l,  v = R_fᵀ(v_l + ω_l × t_f).
/// World L·a_loc, Local a_loc, Object AᵀL·a_loc (the reference's own acceleration is
/// not subtracted). The base accelerates by −g in the dynamics, so a frame at rest
/// reads the opposite of gravity.
class SiteDynamicsSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<SiteDynamicsSensorBatch, SiteDynamicsSensor> {
public:
  static std::uint64_t value_count(const SiteDynamicsSensor&) { return 3; }
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const override;
  tarvensim_sensors::low::model::SensorComputeFlags get_prev_compute_flags() const override {
    if (sensors.empty()) return {};
    return tarvensim_sensors::low::model::SensorComputeFlags::LINK_ACCELERATIONS |
           tarvensim_sensors::low::model::SensorComputeFlags::FRAME_TRANSFORMS;
  }
};

}  // namespace tarvensim_sensors::builtin::low

TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::SiteKinematicsSensorBatch,
                 "tarvensim_sensors::builtin::low::SiteKinematicsSensorBatch");
TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::SiteDynamicsSensorBatch,
                 "tarvensim_sensors::builtin::low::SiteDynamicsSensorBatch");
