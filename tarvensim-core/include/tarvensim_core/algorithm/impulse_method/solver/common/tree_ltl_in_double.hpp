#pragma once

// The LᵀL factorisation of a joint-space inertia over its elimination tree, in double
// precision, in blocks. Rows are eliminated from the last; row k's elimination updates only
// the rows of its chain (its ancestors), H(i, j) −= L(k, i)·L(k, j) for i, j on it. Along a
// run of the tree (each row's parent the row before it) up to `kBlockRows` consecutive rows
// [b, t] share the chain S of b's parent, a path to the root, on which every pair of rows is
// structurally non-zero: the block is first eliminated within itself (its rows from t down,
// each one's update reaching the block's rows below it), then S takes the whole block's update
// at once,
//   H(i, j) −= Σ_{r = b … t} L(r, i)·L(r, j)   for i, j ∈ S, j ≤ i,
// four rows i at a time over packets of j, each loaded value of L serving four rows, so that
// the work of a chain of n rows is its n³/6 multiply-adds at the vector rate and a branching
// tree's only touches the chains it has. Every sum runs in the same order whatever the
// packet width (no fused multiply-add), so the kernels for 512-bit vectors
// (`tarven_utils::has_widest_vectors`), for 256-bit ones (`tarven_utils::has_wide_vectors`)
// and the baseline ones give the same bits.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Rows eliminated together: their update of the chain below reads each entry of it once.
/// Over a chain below of at most `kChainInCache` rows (whose triangle, 256 kB, stays in a
/// core's cache) a block of `kShortBlockRows` costs less, its own elimination being the
/// smaller part; past it, the larger block makes fewer passes over the triangle.
inline constexpr std::uint64_t kBlockRows = 32;
inline constexpr std::uint64_t kShortBlockRows = 8;
inline constexpr std::uint64_t kChainInCache = 256;

/// What a pivot becomes: given row k and its pivot, the value to take the root of, or none
/// to stop the factorisation there.
class PivotRule {
public:
  virtual std::optional<double> accept(std::uint64_t k, double pivot) = 0;

protected:
  ~PivotRule() = default;
};

/// Factorises in place the row-major n × n lower triangle `h` (row k holds H(k, j) for j ≤ k
/// at h[k·n + j]; entries above the diagonal are neither read nor written) as H = LᵀL over
/// the elimination tree `parents` (each parent an earlier row, or NO_PARENT): on return row k
/// holds L(k, k) and L(k, i) for the ancestors i of k; entries off the chains are left as
/// they were. Each pivot goes through `rule`; false when the rule stopped at one.
bool factorize_tree_ltl_in_double(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule);

/// Rows lo … hi of the tree, each row's parent the row before it: a run of a chain.
struct TreeRun {
  std::uint64_t lo;
  std::uint64_t hi;
};

/// lows[k] = the first row of k's run: each row of [lows[k], k] hangs from the one before it.
void tree_run_lows(std::span<const std::uint64_t> parents, std::vector<std::uint64_t>& lows);

/// The same on the caller's scratch, so that a factorisation a step allocates nothing:
/// `lows` as `tree_run_lows` forms it and room for n runs.
bool factorize_tree_ltl_in_double(std::span<double> h, std::span<const std::uint64_t> parents, PivotRule& rule,
                                  std::span<const std::uint64_t> lows, std::span<TreeRun> runs);

/// The inverse (LᵀL)⁻¹ = X·Xᵀ of a factor `l` as `factorize_tree_ltl_in_double` leaves it
/// (row-major n × n, entries off the chains not read), with X = L⁻¹ lower triangular on the
/// tree's pattern: row b of `inverse` gets (LᵀL)⁻¹(b, a) for a ≥ b (the entries before the
/// diagonal are not written). `scratch` holds 2n² values, X and Xᵀ. Each sum runs in the
/// same order whatever the packet width, as the factorisation's.
void inverse_of_tree_ltl_in_double(std::span<const double> l, std::span<const std::uint64_t> parents,
                                   std::span<double> inverse, std::span<double> scratch);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
