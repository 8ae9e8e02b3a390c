#pragma once

#include <span>

#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/model/link/link.hpp"

namespace tarvensim_core::pipeline::constraints {

/// Advances the joint positions q by one step h with the velocities v of this
/// step (semi-implicit Euler), joint by joint in link order, the world link 0
/// skipped:
///
///   hinge, slide    q ← q + h v
///   translation     q_k ← q_k + h v_k, k = 0, 1, 2
///   spherical       q ← normalise(q + (h/2) q ⊗ (ω, 0)), ω the joint-frame angular velocity
///
/// A spherical quaternion whose update has length exactly zero (a zero
/// quaternion) is left as it was, with a warning logged once per process.
/// Indices outside the arrays fault.
void integrate_position(std::span<const model::link::Link> links, const model::joint::JointSet& joints,
                        std::span<const float> velocities, std::span<float> positions, float timestep);

}  // namespace tarvensim_core::pipeline::constraints
