#pragma once

// Two or three columns of H⁻¹ = X·Xᵀ in one walk up the tree, on 256-bit vectors (AVX2), for
// processors that have them (tarven_utils::has_wide_vectors).

#include <cstdint>

namespace algebra_sparse::factorization::detail {

/// Columns b … b + count − 1 of X·Xᵀ from row b down (count 2 or 3), for a node b whose
/// child is b + 1 (and b + 1's b + 2): with seg(l) = X(b.., l) (column l of X from row b,
/// `x` + l·`stride` + b), column c = b + m is
///   X(c, c)·seg(c) + X(c, c − 1)·seg(c − 1) + … + X(c, b)·seg(b) + Σ X(c, l)·seg(l)
/// over the ancestors l of b nearest first, each product added in turn to the sum, as
/// `combine_columns` and `wide_combine_columns` form each column alone (to the same bits);
/// one walk and one load of each segment serve them all. `rows` = n − b ≥ count values each, y[m] column b + m of the
/// target from row b (its rows above b + m, above the diagonal, take values of no use).
void wide_column_group(const float* x, std::uint64_t stride, const std::uint64_t* parents, std::uint64_t b,
                       std::uint64_t count, std::uint64_t rows, float* const* y);

}  // namespace algebra_sparse::factorization::detail
