#pragma once

// Moving tracking cameras with the links they follow.

#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim::plugins::camera {

/// The rotation of a camera at `eye` looking at `target` with world +Z up: its
/// −Z axis points at the target. Columns r, u, d with d = (eye − target)/|eye −
/// target|, r = normalize(ẑ × d), u = d × r. None when the eye is at the target
/// or looks straight up or down (no unique up direction).
std::optional<Eigen::Quaternionf> look_at_rotation(const Eigen::Vector3f& eye, const Eigen::Vector3f& target);

/// The step of the way α from `current` to `desired` along the arc around
/// `target` (the current point first brought to the desired distance ρ): with
/// v_c' and v_d the two offsets from the target and θ their angle,
///   p = t + v_c'·sin((1 − α)θ)/sin θ + v_d·sin(αθ)/sin θ,
/// linear in the offsets when θ is 0 or π, and plain linear interpolation when
/// ρ < 1e-5 or the current point lies within 0.001 of the target.
Eigen::Vector3f arc_interpolate(const Eigen::Vector3f& current, const Eigen::Vector3f& desired,
                                const Eigen::Vector3f& target, float alpha);

/// Spherical interpolation by β from `from` to `to` along the shorter arc; `from`
/// itself when the two are equal (dot product 1 or more). β is not clamped.
Eigen::Quaternionf slerp_shorter(const Eigen::Quaternionf& from, const Eigen::Quaternionf& to, float beta);

/// After forward kinematics: each camera that tracks something (not both track
/// modes `Free`) moves towards the pose its modes ask for, by dt × speed of the
/// way per step (at once for a speed of 0 or less). Writes the world's `CameraData`.
/// A `LookAtLink` camera whose target is not a link, or that sits where no look-at
/// rotation exists, keeps its rotation.
struct UpdateCamerasStage {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

}  // namespace tarvensim::plugins::camera

TARVEN_TYPE_NAME(tarvensim::plugins::camera::UpdateCamerasStage, "tarvensim::plugins::camera::UpdateCamerasStage");
