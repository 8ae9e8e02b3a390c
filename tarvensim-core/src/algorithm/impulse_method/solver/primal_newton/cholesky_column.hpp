#pragma once

// The update of one column of a left-looking dense Cholesky factor by the columns before it.

#include <cstdint>

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// For rows i = j … n−1 of the column-major n × n matrix `a`:
///   a(i, j) ← (…((a(i, j) − a(i, 0)·a(j, 0)) − a(i, 1)·a(j, 1)) … − a(i, j−1)·a(j, j−1)),
/// each entry's products and differences in the order of k, so that the packet form (eight
/// rows at a time, chosen where the processor has AVX2) and the baseline one (four) give
/// the bits of the entry-by-entry sum.
void subtract_earlier_columns(float* a, std::uint64_t n, std::uint64_t j);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
