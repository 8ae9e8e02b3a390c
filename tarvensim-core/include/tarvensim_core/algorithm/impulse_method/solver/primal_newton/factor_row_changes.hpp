#pragma once

// The cached Newton factor carried across a few rows' changes of zone: each changed
// row's D·Jᵀ·J added to or removed from the factor by a rank-one change, where a new
// factorisation would cost n³/6 multiply-adds.

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_evaluation.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// Rows may change by rank-one changes while their count times this is at most n:
/// one change costs about n² operations against the factorisation's n³/6 multiply-adds
/// (vectorised eight wide).
inline constexpr std::uint64_t kDofsPerFactorChange = 8;

/// Brings the cached factor (valid, of the last recorded build) to the unilateral
/// rows' present weights (`uni_weights`): the rows whose weight differs from its
/// build's are added, then removed, and recorded as built. True when it did; false
/// when too many rows changed or a removal was refused, with the factor invalidated.
bool follow_row_changes_in_factor(const PrimalRows& rows, CachedPrimalWorkspace& w);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
