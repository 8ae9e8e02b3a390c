#pragma once

// World transforms and velocities of sensor frames, computed once per step for all
// frames from the links' transforms and velocities.

#include <span>

#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_frame.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_sensors::low::frame {

/// A link's world transform as a rotation and translation (p_world = R · p + t):
/// the engine stores E = Rᵀ and r = t.
data::FrameTransform link_world_transform(const velkora_math::spatial::transform::PluckerTransform& global);

/// Per frame f on link l: R_w = R_l · R_f, t_w = t_l + R_l · t_f. `out` has one entry
/// per frame (anything else faults).
void compute_frame_transforms(std::span<const model::SensorFrame> frames,
                              std::span<const velkora_math::spatial::transform::PluckerTransform> global_transforms,
                              std::span<data::FrameTransform> out);

/// Per frame f on link l with link velocity (ω, v) in link axes:
/// ω_f = R_fᵀ · ω, v_f = R_fᵀ · (v + ω × t_f), the frame origin's velocity in the
/// frame's own axes. `out` has one entry per frame.
void compute_frame_local_vels(std::span<const model::SensorFrame> frames,
                              std::span<const model::MotionVector> link_velocities,
                              std::span<model::MotionVector> out);

/// Entry i: (R_w · ω_f, R_w · v_f) with R_w the rotation of transforms[i].
void compute_frame_global_vels(std::span<const model::MotionVector> local_vels,
                               std::span<const data::FrameTransform> transforms, std::span<model::MotionVector> out);

}  // namespace tarvensim_sensors::low::frame
