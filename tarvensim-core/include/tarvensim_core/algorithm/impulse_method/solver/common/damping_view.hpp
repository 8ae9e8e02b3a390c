#pragma once

#include <cstdint>
#include <span>

#include "algebra_sparse/csv_set.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The implicit damping forces of one island. Force i has the damping term
///   F_i = −c_i·J_iᵀ·(J_i·v)
/// on mass group (block) `articulation_indices[i]`, J_i a sparse row over that
/// block's local DOFs. The set view holds one range and dimension per force; its
/// index and value arrays are the whole arrays the ranges point into.
struct DampingView {
  algebra_sparse::csv_set::CsVecSetView<float> jacobians;
  /// The block each force acts on.
  std::span<const std::uint64_t> articulation_indices;
  /// c_i
  std::span<const float> coefficients;

  std::uint64_t num_forces() const { return coefficients.size(); }

  /// Faults unless there is one Jacobian and one block index per coefficient
  /// ("jacobian length must equal damping length", "articulation_indices length
  /// must equal num_damping_forces") and every block index is below
  /// `num_mass_groups` ("mass group index {} out of bounds (num_mass_groups = {})").
  void validate(std::uint64_t num_mass_groups) const;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
