#pragma once

// The fallback factorisation of a joint-space inertia block that single precision cannot
// factorise: a long chain. Each row's pivot is what its diagonal keeps once the rows below
// are eliminated; along a chain of n equal links it shrinks like n⁻³ relative to the
// diagonal, so past about a hundred links it is smaller than the rounding of the stored H
// itself (a unit of 2⁻²⁴ of each entry): the stored matrix is then indefinite, and raising
// one pivot to its floor only hands the error on to the row above it, growing until it
// overflows. Here H + ε·D is factorised in double precision, D(k, k) the scale of row k (its
// diagonal entry, or the block's largest when it has none): first with ε = 0, then with ε
// from the pivot floor's ε up, times 4, until no pivot falls below −floor, a shift that
// covers the rounding of H and that the chain feels as a small armature on every joint. A
// pivot in [−floor, floor) is raised to its floor, as in single precision.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "algebra_sparse/dense.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

class ShiftedDoubleLtl {
public:
  /// Factorises the square `block` (its lower triangle and diagonal are read) over its
  /// elimination tree `parents` (each parent an earlier row, or NO_PARENT), with the pivot
  /// floors `floors` (one a row). `Scalar` is float or double; a block held in double
  /// precision (a long chain's, see `kLongBlockRows`) is positive definite as held, and
  /// takes no shift. The factor's n² values are storage of `pools`, which the factorisation
  /// must not outlive: a step's factor reuses the last one's pages rather than fresh ones.
  template <class Scalar>
  ShiftedDoubleLtl(algebra_sparse::DMatrixView<Scalar> block, std::span<const std::uint64_t> parents,
                   std::span<const float> floors, tarven_utils::mem::object::ObjectPoolsCell& pools);

  /// x ← (H + Δ)⁻¹·x, formed in double precision; x has one entry a row.
  void solve_in_place(std::span<float> x) const;
  void solve_in_place(std::span<double> x) const;

  /// target = (H + Δ)⁻¹ = L⁻¹·L⁻ᵀ in double precision (`inverse_of_tree_ltl_in_double`),
  /// rounded; target is n × n. Its scratch (3n² values) is storage of `pools`.
  void inverse_to(algebra_sparse::DMatrixViewMut<float> target, tarven_utils::mem::object::ObjectPoolsCell& pools) const;

  /// The factor L of H + Δ = LᵀL, row-major n × n: row k holds L(k, k) and L(k, i) for the
  /// ancestors i of k (entries off the chains are not to be read).
  std::span<const double> factor() const { return {factor_->data(), n_ * n_}; }

  /// The elimination tree the factor follows.
  std::span<const std::uint64_t> parents() const { return parents_; }

  /// Δ(k, k): what the shift and the floor added to each row's diagonal entry.
  std::span<const double> added() const { return *added_; }

  /// The first row, in the order the rows are factorised (from the last), whose pivot fell
  /// below its floor without a shift: where the chain's precision ran out.
  std::optional<std::uint64_t> first_raised() const { return first_raised_; }

private:
  /// One attempt with the shift ε; false when `refuse_negative` and a pivot falls below
  /// −floor (every other pivot below its floor is raised to it).
  template <class Scalar>
  bool factorize(algebra_sparse::DMatrixView<Scalar> block, std::span<const float> floors, double epsilon,
                 bool refuse_negative);

  std::uint64_t n_;
  std::span<const std::uint64_t> parents_;
  // Row-major n × n (its first n² values): L on and below the diagonal, row k's chain along row k.
  tarven_utils::mem::object::Guard<std::vector<double>> factor_;
  // Both of the pools, as the factor: a factorisation a step allocates nothing.
  tarven_utils::mem::object::Guard<std::vector<double>> added_;
  // Row k's run: the first row of [bottom, k], each row's parent the row before it.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> run_bottoms_;
  // The factorisation's runs of a chain.
  tarven_utils::mem::object::Guard<std::vector<TreeRun>> runs_;
  std::optional<std::uint64_t> first_raised_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
