#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// M = Lᵀ·L in double precision over the elimination tree of an articulation's degrees of
/// freedom (`factorize_tree_ltl_in_double`). L has the tree's pattern: L(k, i) ≠ 0 only for
/// i = k and the ancestors i of k, so that a product or a solve with it runs down each row's
/// chain alone, its work the tree's entries times the columns rather than n³/2.
/// One object is refactored from call to call: its arrays keep their storage.
class InertiaTreeFactor {
public:
  /// Factors the m × m `mass_matrix` over `parents` (each an earlier row, or `NO_PARENT`);
  /// false where a pivot is not positive, and the factor is then not to be used.
  bool factorize(const Eigen::Ref<const Eigen::MatrixXd>& mass_matrix, std::span<const std::uint64_t> parents);

  /// D̃ = L⁻ᵀ·D·L⁻¹ of an m × m D of M's pattern (D(r, k) = 0 unless r lies on k's chain or
  /// in its subtree), and its transpose, which the second solve forms on the way.
  struct Reduced {
    Eigen::MatrixXd reduced, transposed;
  };
  void reduce(const Eigen::MatrixXd& d, Reduced& out) const;
  /// c ← L⁻ᵀ·c.
  void solve_transposed(Eigen::VectorXd& c) const;
  /// Lᵀ·x into `product`.
  void times_transposed(const Eigen::VectorXd& x, Eigen::VectorXd& product) const;

private:
  /// The row runs of each column, from the tree of `parents_`.
  void index_row_runs();
  /// X ← X·L⁻¹ for an m × m X of M's pattern.
  void solve_on_the_right(Eigen::MatrixXd& x) const;
  /// L(k, i), row-major.
  double entry(std::uint64_t k, std::uint64_t i) const { return factor_[k * parents_.size() + i]; }

  /// Row k holds L(k, k) and L(k, i) for the ancestors i of k at k·m + i.
  std::vector<double> factor_;
  std::vector<std::uint64_t> parents_;
  /// The rows of column k that M's pattern lets be non-zero, k's chain and [k, end_k) (which
  /// holds k's subtree, with zeros where it is not consecutive), as runs of consecutive rows
  /// [first, end): row_runs_[run_offsets_[k] … run_offsets_[k + 1]).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> row_runs_;
  std::vector<std::uint64_t> run_offsets_;
  /// One past the last row of each row's subtree.
  std::vector<std::uint64_t> subtree_ends_;
  /// The factorisation's scratch: each row's run start and room for a run a row.
  std::vector<std::uint64_t> run_lows_;
  std::vector<algorithm::impulse_method::solver::common::TreeRun> tree_runs_;
};

}  // namespace tarvensim_core::pipeline::inertia_force
