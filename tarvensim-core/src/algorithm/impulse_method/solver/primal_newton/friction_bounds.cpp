/*
 * Moves the friction bounds to follow the row forces once their spread exceeds a relative
 * tolerance, and scales each move by how far it agrees with the previous one.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"

#include <algorithm>

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

float FollowedFrictionBounds::relaxation(std::span<const float> uni_forces) const {
  const float last_square = model_.friction_last_move_square(uni_);
  if (!(last_square > 0.0f)) return 1.0f;
  const float q = last_relaxation_ * model_.friction_move_agreement(uni_, uni_forces) / last_square;
  // From q = 1 on, the quotient below would divide by zero or turn negative. With a last
  // relaxation of 1, q = −1 gives 0.5 before the clamp.
  if (!(q < 1.0f)) return 1.0f;
  return std::clamp(last_relaxation_ / (1.0f - q), kLeastRelaxation, kLargestRelaxation);
}

bool FollowedFrictionBounds::settle(std::span<const float> uni_forces) {
  const FrictionBoundSpread spread = model_.friction_bound_spread(uni_, uni_forces);
  if (spread.change <= kTolerance * spread.largest_bound) return false;
  last_relaxation_ = relaxation(uni_forces);
  model_.bound_friction(uni_, uni_forces, last_relaxation_);
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
