#pragma once

// Whether a floored row of a block held in double precision is immovable, read off the
// block's factor before its inverse is formed: a backend that would hand the island on then
// spares the inverse. The backend's own test (`is_immovable`) reads the single-precision
//   W_f = J·Q·Jᵀ,   Q = fl₃₂(P̂),   P̂ = X̂·X̂ᵀ,   X̂ = L⁻¹ (H + dt·D = LᵀL),
// each as `ShiftedDoubleLtl::inverse_to` and the response cache (J·Q, then J·(J·Q)) form
// them. The factor gives W_d = |ẑ|², ẑ = L⁻ᵀ·Jᵀ in double along the row's chains, and an
// upper bound U ≥ W_f: a row is called immovable here only where U < f/20, so that the usual
// test calls it immovable too; every other row is left to that test.
//
// The bound (Higham, "Accuracy and Stability of Numerical Algorithms", §3.1, §8.1–8.2).
// u = 2⁻⁵³ and γ = (n + 1)u/(1 − (n + 1)u) for a block of n rows; v = 2⁻²⁴ and
// γ′ = m·v/(1 − m·v) for a row of m entries. M(L) is L's comparison matrix (|L(k, k)| on the
// diagonal, −|L(k, i)| off it) and G = M(L)⁻¹: |T⁻¹| ≤ M(T)⁻¹ for every triangular T
// (Thm 8.12), whatever cancels. With D = diag L and N = L − D,
//   g = Gᵀ·|J|ᵀ,   y = Gᵀ·D·g,   y′ = G·g,   S = |g|² = |J|·G·Gᵀ·|J|ᵀ,
// each a substitution of nonnegative terms along the chains. Then:
// - each column of X̂ solves (L + Δ)·x̂ = e with |Δ| ≤ γ|L|, and M(L + Δ) ≥ (1 − γ)D − (1 + γ)|N|,
//   D⁻¹|N| nilpotent of order n, gives |X̂| ≤ ρG with ρ = ((1 + γ)/(1 − γ))ⁿ⁻¹/(1 − γ) ≤ 1 + 4nγ;
//   likewise ẑ solves (Lᵀ + Δ′)·ẑ = Jᵀ, |Δ′| ≤ γ|L|ᵀ, and |ẑ| ≤ ρg;
// - with X = L⁻¹ and z = Xᵀ·Jᵀ: X̂ − X = −X·Δ·X̂ column by column and ẑ − z = −Xᵀ·Δ′·ẑ, so
//   |(X̂ − X)ᵀ·Jᵀ| and |ẑ − z| are each ≤ γρ·Gᵀ·|L|ᵀ·g = γρ·(2y − g) ≤ 2γρ·y (|L| = 2D − M(L));
// - so |X̂ᵀ·Jᵀ| ≤ |ẑ| + 4γρ|y| ≤ √(W_d/(1 − γ)) + 4γρ|y| =: r; P̂ = X̂·X̂ᵀ + E with
//   |E| ≤ γ|X̂|·|X̂|ᵀ gives J·P̂·Jᵀ ≤ r² + γρ²S and |J|·|P̂|·|J|ᵀ ≤ (1 + γ)ρ²S;
// - Q rounds P̂ (|Q − P̂| ≤ v|P̂| + 2⁻¹⁵⁰), and the cache's two sums of m products round by at
//   most (2γ′ + γ′²)·|J|·|Q|·|J|ᵀ, and by 2⁻¹⁵⁰ a product below the normal range:
//     W_f ≤ U = r² + [γ + v + (2γ′ + γ′²)(1 + v)](1 + γ)ρ²·S + 2⁻¹⁴⁸·(m + 1)·(|J|₁ + 1)²;
// - nothing of W_f overflows: Σ_j |J_j|·(G·Gᵀ)(j, l) = y′_l bounds |J_j|·|Q(j, l)|, each
//   partial sum of (J·Q)_l and so its products with J_l by c·y′_l (c = 2(1 + v)(1 + γ)ρ²), and
//   U is taken only where c·y′_l < 2¹²⁰·|J_j| for every entry too.
// Each figure of U is a sum of nonnegative terms formed in double, within (1 − γ)⁻⁴ⁿ⁻³ ≤
// 1 + 8(n + 1)γ of its value, and raised by that much. The doubles are taken to keep their
// range (no intermediate below 2⁻¹⁰²² or past 2¹⁰²³); single precision's is in the terms above.
// Blocks of 2¹² rows or more are not judged, so that every γ stays below 2⁻³⁰.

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
