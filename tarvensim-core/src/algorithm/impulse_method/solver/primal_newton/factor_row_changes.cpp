/*
 * Carries the cached Cholesky factor from the row weights it was built with to the present ones by
 * rank-one changes, each changed row's new weight added before any old one is removed. Success
 * records the present weights and zones as the build; failure invalidates the factor, and the next
 * solve factors the Hessian afresh.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/factor_row_changes.hpp"

#include <bit>

#include "algorithm/impulse_method/check.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/cholesky_rank_one.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

// Compares bits, so a NaN weight matches itself, while +0 and −0 count as a change that
// `change_rows` then skips as zero weights.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

/// Applies to the factor every changed row's weight of one side: the new weights
/// (`add`) or the built ones removed.
bool change_rows(const PrimalRows& rows, CachedPrimalWorkspace& w, bool add) {
  for (std::uint64_t row = 0; row < w.n_uni; ++row) {
    const float built = w.uni_weights_at_build[row];
    const float present = w.uni_weights[row];
    if (same_bits(built, present)) continue;
    const float weight = add ? present : built;
    if (weight == 0.0f) continue;
    if (!change_cholesky_by_rank_one(w.factor_cache.factor, rows.uni_rows.row(row), weight, add,
                                     w.factor_cache.update_row))
      return false;
  }
  return true;
}

}  // namespace

bool follow_row_changes_in_factor(const PrimalRows& rows, CachedPrimalWorkspace& w) {
  check_len_at_least(rows.uni_rows.num_rows(), w.n_uni);
  w.factor_cache.rows_current = false;
  std::uint64_t changed = 0;
  for (std::uint64_t row = 0; row < w.n_uni; ++row)
    changed += same_bits(w.uni_weights_at_build[row], w.uni_weights[row]) ? 0 : 1;
  // Additions first: a removal from the larger matrix is the better conditioned.
  if (changed * kDofsPerFactorChange > w.n || !change_rows(rows, w, true) || !change_rows(rows, w, false)) {
    // A failed change may come after others were applied, leaving a factor of neither set of
    // weights.
    w.factor_cache.valid = false;
    return false;
  }
  std::copy(w.uni_weights.begin(), w.uni_weights.end(), w.uni_weights_at_build.begin());
  std::copy(w.uni_zones.begin(), w.uni_zones.end(), w.uni_zones_at_build.begin());
  // `hessian` still holds the last matrix factored in full, not the one this factor now belongs
  // to.
  w.factor_cache.hessian_matches = false;
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
