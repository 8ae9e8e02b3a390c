#pragma once

// L⁻¹ in place of an LᵀL factor, on 256-bit vectors (AVX2), for processors that have them
// (tarven_utils::has_wide_vectors); the baseline form is `invert_factor_by_rows` in ltl.cpp.

#include <cstdint>
#include <span>

#include "algebra_sparse/dense.hpp"

namespace algebra_sparse::factorization::detail {

/// The factor storage `ltl` leaves (L in the lower triangle and on the diagonal, L(j, l) also
/// at (l, j) above it for the ancestors l of j, the other entries above as they were) becomes
/// X = L⁻¹ over zeros, to the bits of the row walk: X(j, i) = −(Σ L(j, l)·X(l, i) over the
/// ancestors l ≥ i of j, nearest first, from +0)/L(j, j) for the ancestors i of j,
/// −0/L(j, j) for the other i < j, and X(j, j) = 1/L(j, j). `parents` has one entry per row,
/// each below its row or NO_PARENT; `scratch` holds n floats (n < 2³²) of storage that
/// does not overlap the factor's, its values left undefined.
void wide_invert_factor(DMatrixViewMut<float>& factor, std::span<const std::uint64_t> parents, float* scratch);

}  // namespace algebra_sparse::factorization::detail
