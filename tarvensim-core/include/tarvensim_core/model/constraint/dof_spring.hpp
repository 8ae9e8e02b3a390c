#pragma once

#include <cstdint>

namespace tarvensim_core::model::constraint {

/// Spring of a one-degree-of-freedom joint: generalized force (or acceleration)
/// τ = stiffness · (target_pos − q) at its degree of freedom.
struct DofSpring {
  std::uint64_t dof_pos_index = 0;
  std::uint64_t dof_vel_index = 0;
  float stiffness = 0.0f;
  float target_pos = 0.0f;
  /// The stiffness is per unit of effective mass (the term is an acceleration).
  bool acceleration_mode = false;
};

}  // namespace tarvensim_core::model::constraint
