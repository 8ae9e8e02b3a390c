#pragma once

// Whether a floored row of a block held in double precision is immovable, read off the
// block's factor before its inverse is formed: a backend that would hand the island on then
// spares the inverse. The backend's own test (`is_immovable`) reads the single-precision
//   W_f = J·fl₃₂(P̂)·Jᵀ,   P̂ = X̂·X̂ᵀ,   X̂ = L⁻¹,
// each formed as `ShiftedDoubleLtl::inverse_to` and the response cache's rows form them. The
// factor gives W_d = |ẑ|², ẑ = L⁻ᵀ·Jᵀ in double (a few hundred operations along the row's
// chains), and an upper bound U ≥ W_f of the single-precision figure: a row is called
// immovable here only where U < f/20, so that the usual test calls it immovable too; every
// other row is left to it.
//
// The bound. u = 2⁻⁵³, γ = (n+1)u/(1 − (n+1)u) for a block of n rows; v = 2⁻²⁴ and
// γ′ = m·v/(1 − m·v) for a row of m entries (Higham, "Accuracy and Stability of Numerical
// Algorithms", §3.1, §8.1–8.2). G = M(L)⁻¹, M(L) L's comparison matrix (|L(k, k)| on the
// diagonal, −|L(k, i)| off it), so that |T⁻¹| ≤ M(T)⁻¹ for every triangular T (Thm 8.12), and
//   g = Gᵀ·|J|ᵀ,   y = Gᵀ·D·g (D = diag L),   y′ = G·g,   S = |g|² = |J|·G·Gᵀ·|J|ᵀ,
// each a substitution of nonnegative terms along the chains. Then:
// - each column of X̂ solves (L + Δ)·x̂ = e with |Δ| ≤ γ|L|, and M(L + Δ) ≥ (1 − γ)·D − (1 + γ)·|N|
//   (N = L − D) gives |X̂| ≤ ρ·G, ρ = ((1 + γ)/(1 − γ))ⁿ⁻¹/(1 − γ) ≤ 1 + 4nγ, D⁻¹·|N| being
//   nilpotent of order n; likewise |ẑ| ≤ ρ·g;
// - X̂ − X = −X·Δ·X̂ column by column and ẑ − z = −X⁻ᵀ... : |(X̂ − X)ᵀ·Jᵀ| and |ẑ − z|, z = Xᵀ·Jᵀ,
//   are each ≤ γρ·Gᵀ·|L|ᵀ·g = γρ·(2y − g) ≤ 2γρ·y, as |L| = 2D − M(L);
// - so |X̂ᵀ·Jᵀ| ≤ |ẑ| + 4γρ·|y| ≤ √(W_d/(1 − γ)) + 4γρ·|y| =: r, and with P̂ = X̂·X̂ᵀ + E,
//   |E| ≤ γ·|X̂|·|X̂|ᵀ: J·P̂·Jᵀ ≤ r² + γρ²·S and |J|·|P̂|·|J|ᵀ ≤ (1 + γ)ρ²·S;
// - rounding P̂ to single precision (Q, |Q − P̂| ≤ v·|P̂| + 2⁻¹⁵⁰) and the cache's two sums of m
//   products in single precision (s = J·Q, then J·s) add at most
//   (2γ′ + γ′²)·|J|·|Q|·|J|ᵀ + v·|J|·|P̂|·|J|ᵀ and, for products below the normal range,
//   2⁻¹⁴⁸·(m + 1)·(|J|₁ + 1)², so
//     W_f ≤ U = r² + [γ + v + (2γ′ + γ′²)(1 + v)](1 + γ)ρ²·S + 2⁻¹⁴⁸·(m + 1)·(|J|₁ + 1)².
// - no single-precision value overflows: |J_j·Q(j, l)|, the partial sums of s_l and their
//   products with J_l are at most c·y′_l (c the bound's factor on S, with 1 + v), as
//   Σ_j |J_j|·(G·Gᵀ)(j, l) = y′_l; U is decided on only where c·y′_l < 2¹²⁰·min|J_j| too.
// Every figure of the bound is a sum of nonnegative terms formed in double, each within
// (1 − γ)⁻ⁿ ≤ 1 + 2nγ of its exact value, and U is raised by that much before it is compared.
// The doubles' range is taken not to be left (no intermediate below 2⁻¹⁰²² or past 2¹⁰²³);
// the single-precision one is, in the terms above. Blocks of 2¹² rows or more are not judged
// here, so that every γ stays below 2⁻³⁰.

#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/csv.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// What the bound of one row is made of (exposed for its tests).
struct FactorBound {
  /// W_d = |L⁻ᵀ·Jᵀ|² in double; where W_d reaches the threshold, the part of its sum that
  /// reached it.
  double w = 0.0;
  /// U ≥ W_f, the single-precision W formed through the inverse; +∞ where no bound is given
  /// (the row leaves the block, a value past the guards, or W_d alone at the threshold).
  double upper = 0.0;
};

/// Scratch of the check: one accumulator of each figure a block row, and the row's chains.
class ImmovableFromFactor {
public:
  /// For a block's factor `l` (row-major n × n, as `factorize_tree_ltl_in_double` leaves it)
  /// over its elimination tree `parents`; `pools` lend the scratch.
  ImmovableFromFactor(std::span<const double> l, std::span<const std::uint64_t> parents,
                      tarven_utils::mem::object::ObjectPoolsCell& pools);

  /// The bound of `row` (global DOFs, the block's first DOF `begin`): U only where W_d is
  /// below `threshold`, else +∞ (a row that cannot be certain is not bounded further).
  FactorBound bound(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin, double threshold);

  /// Whether `row`, of W floor `floor` > 0, is certain to be immovable (`is_immovable`) by the
  /// W the single-precision inverse would give it.
  bool certainly_immovable(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin, float floor);

private:
  /// Marks the chains of the row's DOFs (local DOFs) and lists them from the last; 0 where an
  /// entry leaves the block or repeats a DOF.
  std::uint64_t mark_chains(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin);
  /// Clears the marks `mark_chains` set.
  void unmark(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin);
  /// f(from, to) for each run [from, to) of consecutive ancestors of row i, nearest first.
  template <class F>
  void for_each_ancestor_run(std::uint64_t i, F&& f) const;

  std::span<const double> l_;
  std::span<const std::uint64_t> parents_;
  std::uint64_t n_;
  tarven_utils::mem::object::Guard<std::vector<double>> z_;
  tarven_utils::mem::object::Guard<std::vector<double>> g_;
  tarven_utils::mem::object::Guard<std::vector<double>> y_;
  /// The first row of each row's run (each row of [bottom, k] hanging from the one before).
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> bottoms_;
  tarven_utils::mem::object::Guard<std::vector<std::uint8_t>> on_chain_;
  /// The marked DOFs, from the last: the first `chain_length_`.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> chain_;
  std::uint64_t chain_length_ = 0;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
