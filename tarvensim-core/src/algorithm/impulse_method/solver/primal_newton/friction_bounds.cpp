#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

bool FollowedFrictionBounds::settle(std::span<const float> uni_forces) {
  const float change = model_.friction_bound_change(uni_, uni_forces);
  if (change <= kTolerance * model_.largest_friction_bound(uni_)) return false;
  const bool reversing = model_.friction_move_agreement(uni_, uni_forces) < 0.0f;
  model_.bound_friction(uni_, uni_forces, reversing ? kReversingRelaxation : 1.0f);
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
