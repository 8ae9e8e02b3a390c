#pragma once

#include <vector>

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// Per-row values the sparse iteration precomputes: W_i = J_i·H⁻¹·J_iᵀ, the
/// effective inverse mass W′_i = W_i·s_i + a_i, the convergence bound
/// tolerance/W′_i and, for unilateral rows, the constant part of the row's target,
/// −reference_i (`restitution_reference`).
struct PrecomputeWScratch {
  std::vector<float> eq_w;
  std::vector<float> eq_w_prime;
  std::vector<float> eq_tolerance_over_w;
  std::vector<float> uni_w;
  std::vector<float> uni_w_prime;
  std::vector<float> uni_tolerance_over_w;
  std::vector<float> uni_rhs;

  /// Empty, capacity kept (for the object pools).
  void reset();
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
