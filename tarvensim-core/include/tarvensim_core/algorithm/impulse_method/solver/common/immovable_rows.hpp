#pragma once

#include <algorithm>
#include <span>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The share of its W floor f below which a row's W = J·H⁻¹·Jᵀ makes it immovable.
inline constexpr float kImmovableShare = 0.05f;

/// The W below which a row with W floor f is immovable: f/20, rounded as a float product.
inline float immovable_threshold(float floor) { return kImmovableShare * floor; }

/// Whether a row with W floor f > 0 is immovable: W < f/20, its DOFs moving less
/// than a twentieth as easily along it as the free pair of bodies its floor stands
/// for (a contact normal through the joint axes it could turn about: colliders of
/// one robot overlapping across a joint).
///
/// Such a normal's impulse is set by its regularisation alone (λ ≈ target/R), and
/// its friction rows, which the same joints move freely, brake those joints with
/// ±μ·λ. A Gauss–Seidel sweep cannot settle that: each friction update moves the
/// normal's own velocity about as much as the normal's update does, so the normal
/// impulse drifts, and when it falls the friction lets go of its whole load at once
/// (single sweeps that throw a robot's light wrist to 100 rad/s while its exact
/// solution stays below 1 rad/s). The primal Newton solve of the same rows is a
/// convex problem in the velocity and settles such islands.
inline bool is_immovable(float w, float floor) { return floor > 0.0f && w < immovable_threshold(floor); }

/// Whether any row has a W floor, so that it may turn out immovable.
inline bool has_floored_rows(std::span<const float> floors) {
  return std::any_of(floors.begin(), floors.end(), [](float f) { return f > 0.0f; });
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
