#pragma once

#include <cstdint>
#include <vector>

#include "tarvensim_core/model/constraint/constraint_force_model.hpp"

namespace tarvensim_core::model::constraint {

/// Position limit of a one-degree-of-freedom joint (hinge or slide). An infinite
/// bound is no bound; a limit exists when at least one bound is finite.
struct DofLimit {
  ConstraintForceModel force;
  std::uint64_t dof_vel_index = 0;
  std::uint64_t dof_pos_index = 0;
  float lower = 0.0f;
  float upper = 0.0f;
};

/// Cone limit of a spherical joint: the largest rotation angle, in radians.
struct SphericalLimit {
  ConstraintForceModel force;
  std::uint64_t dof_vel_index = 0;
  std::uint64_t dof_pos_index = 0;
  float limit = 0.0f;
};

/// The joint position limits of a scene; a joint finds its entry through its
/// `limit_index` (into `dof_limits` for hinge and slide joints, into
/// `spherical_limits` for spherical joints).
struct DofConstraintSet {
  std::vector<DofLimit> dof_limits;
  std::vector<SphericalLimit> spherical_limits;
};

}  // namespace tarvensim_core::model::constraint
