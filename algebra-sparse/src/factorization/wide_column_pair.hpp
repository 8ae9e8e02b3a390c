#pragma once

// Two columns of H⁻¹ = X·Xᵀ in one walk up the tree, on 256-bit vectors (AVX2), for
// processors that have them (tarven_utils::has_wide_vectors).

#include <cstdint>

namespace algebra_sparse::factorization::detail {

/// Columns b and c = b + 1 of X·Xᵀ from row b down, for a node b whose child is c: with
/// seg(l) = X(b.., l) (column l of X from row b, `x` + l·`stride` + b),
///   y_b = X(b, b)·seg(b) + Σ X(b, l)·seg(l),
///   y_c = X(c, c)·seg(c) + X(c, b)·seg(b) + Σ X(c, l)·seg(l),
/// over the ancestors l of b nearest first, each product added in turn to the sum, as
/// `wide_combine_columns` forms each column alone (to the same bits); one walk and one load
/// of each segment serve both. `rows` = n − b ≥ 8 values each, y_b and y_c the columns of the
/// target from row b (row b of y_c, above the diagonal, takes a value of no use).
void wide_column_pair(const float* x, std::uint64_t stride, const std::uint64_t* parents, std::uint64_t b,
                      std::uint64_t rows, float* y_b, float* y_c);

}  // namespace algebra_sparse::factorization::detail
