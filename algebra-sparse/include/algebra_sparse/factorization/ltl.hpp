#pragma once

// Featherstone's LTL factorisation of a symmetric positive definite matrix with tree
// sparsity: H = Lᵀ·L, L lower triangular, visiting only ancestor chains of the elimination
// tree, so a block of n rows and depth D costs O(n·D) instead of O(n³).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <type_traits>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/factorization/factorization_error.hpp"

namespace algebra_sparse::factorization::ltl {

template <class T>
struct FlooredLtl;

/// A successful factorisation: borrows the caller's storage, whose lower triangle and
/// diagonal now hold L and whose strict upper triangle holds each row of L on its chain
/// along a column (L(k, i) at (i, k) for the ancestors i of k), its other entries as they
/// were.
template <class T>
class LtlFactorization {
public:
  LtlFactorization(const LtlFactorization&) = default;
  // Assigning a view would copy matrix values, not rebind the view.
  LtlFactorization& operator=(const LtlFactorization&) = delete;

  std::span<const std::uint64_t> parents() const { return parents_; }
  const DMatrixViewMut<T>& factor() const { return factor_; }

  /// b ← H⁻¹·b: first Lᵀ·y = b from the last row up, then L·x = y from the first row down.
  /// Faults "RHS must have {n} elements" when b's length is not n.
  void solve_in_place(std::span<T> b) const;

  /// Consumes the factorisation: the factor storage becomes X = L⁻¹ and target = X·Xᵀ = H⁻¹.
  /// Column i of X: X(i, i) = 1/L(i, i); for j > i, X(j, i) = −Σ L(j, l)·X(l, i) / L(j, j)
  /// over the ancestors l ≥ i of j. The target must be n × n ("Target must have {n} rows",
  /// "Target must have {n} columns") and must not overlap the factor storage.
  void inverse_to(DMatrixViewMut<T> target) &&;

private:
  // Only ltl makes one, so the factor storage always holds L over zeros.
  template <class U>
  friend std::expected<LtlFactorization<U>, FactorizationError> ltl(std::type_identity_t<DMatrixViewMut<U>> matrix,
                                                                    std::span<const std::uint64_t> parents);
  template <class U>
  friend std::expected<FlooredLtl<U>, FactorizationError> ltl_with_pivot_floor(
      std::type_identity_t<DMatrixViewMut<U>> matrix, std::span<const std::uint64_t> parents,
      std::span<const U> floors, std::span<U> raises);
  LtlFactorization(std::span<const std::uint64_t> parents, DMatrixViewMut<T> factor)
      : parents_(parents), factor_(factor) {}

  std::span<const std::uint64_t> parents_;
  DMatrixViewMut<T> factor_;
};

/// Factorises `matrix` in place (only its lower triangle and diagonal are read).
///
/// For k = n−1 … 0: L(k, k) = √H(k, k); L(k, i) = H(k, i)/L(k, k) for the ancestors i of k;
/// then H(i, j) −= L(k, i)·L(k, j) for every ancestor i of k and every j on i's chain (j = i
/// included). Errors: NotSquare, DimensionMismatch (parent array length ≠ n), and
/// NotPositiveDefinite {k, k} for a pivot ≤ 0 (the storage is then partly overwritten). A NaN
/// pivot is not an error and spreads NaN. An ancestor ≥ n faults "Matrix index out of bounds."
/// before the storage is touched.
template <class T>
std::expected<LtlFactorization<T>, FactorizationError> ltl(std::type_identity_t<DMatrixViewMut<T>> matrix,
                                                           std::span<const std::uint64_t> parents);

/// A factorisation whose pivots had a floor, and the first row (in the order the rows are
/// factorised, from the last) whose pivot was raised to it.
template <class T>
struct FlooredLtl {
  LtlFactorization<T> factorization;
  std::optional<std::uint64_t> first_raised;
};

/// `ltl`, except that a pivot below `floors[k]` is raised to it instead of refusing the
/// matrix: the factor is then that of H + Σ δ_k·e_k·e_kᵀ, δ_k = floors[k] − pivot_k (H(k, k)
/// takes only the updates of rows below k, all made before its pivot is read). Each δ_k goes
/// to raises[k] when `raises` is not empty (the other entries are left alone). A NaN pivot
/// is not below its floor and spreads NaN as in `ltl`. `floors` must have n entries and
/// `raises` none or n ("pivot floors must have {n} elements", "pivot raises must have {n}
/// elements"); the other errors are those of `ltl`, NotPositiveDefinite aside.
template <class T>
std::expected<FlooredLtl<T>, FactorizationError> ltl_with_pivot_floor(std::type_identity_t<DMatrixViewMut<T>> matrix,
                                                                      std::span<const std::uint64_t> parents,
                                                                      std::span<const T> floors, std::span<T> raises);

extern template class LtlFactorization<float>;
extern template std::expected<LtlFactorization<float>, FactorizationError> ltl<float>(DMatrixViewMut<float>,
                                                                                      std::span<const std::uint64_t>);
extern template std::expected<FlooredLtl<float>, FactorizationError> ltl_with_pivot_floor<float>(
    DMatrixViewMut<float>, std::span<const std::uint64_t>, std::span<const float>, std::span<float>);

}  // namespace algebra_sparse::factorization::ltl
