#pragma once

#include <cstdint>
#include <vector>

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// What the unilateral sweep reads of row i besides its Jacobian and response rows,
/// side by side: one record a row, so that the sweep's loop walks one base address
/// rather than seven arrays.
struct UnilateralRowTerms {
  /// −reference_i
  float rhs = 0.0f;
  /// W_i
  float w = 0.0f;
  /// 1/W′_i, formed once a solve: the sweep's quotient by W′_i is a product, off the chain
  /// from one row's impulse to the next row's.
  float inverse_w_prime = 0.0f;
  /// tolerance/W′_i
  float tolerance_over_w = 0.0f;
  /// The stored bounds, for a row without friction.
  float lower = 0.0f;
  float upper = 0.0f;
  /// μ of a friction row.
  float mu = 0.0f;
  /// W_{i+1,i} = J_{i+1}·H⁻¹·J_iᵀ (0 for the last row): the change of the next row's J·v a
  /// unit impulse on this row makes.
  float w_next = 0.0f;
  /// 1 for a friction row, whose bounds are [−μ·λ_m, μ·λ_m] with m its `normal_row`.
  std::uint32_t friction = 0;
  std::uint64_t normal_row = 0;
};

/// Per-row values the sparse iteration precomputes: W_i = J_i·H⁻¹·J_iᵀ, the
/// effective inverse mass W′_i = W_i·s_i + a_i, the convergence bound
/// tolerance/W′_i and, for unilateral rows, the coupling W_{i+1,i} to the next row and
/// the terms the sweep reads with the constant part of the row's target, −reference_i
/// (`restitution_reference`).
struct PrecomputeWScratch {
  std::vector<float> eq_w;
  std::vector<float> eq_w_prime;
  std::vector<float> eq_tolerance_over_w;
  std::vector<float> uni_w;
  std::vector<float> uni_w_prime;
  std::vector<float> uni_tolerance_over_w;
  std::vector<float> uni_w_next;
  std::vector<UnilateralRowTerms> uni_terms;

  /// Empty, capacity kept (for the object pools).
  void reset();
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
