/*
 * Inverts a small dense square matrix and reports failure for a singular one. The row count picks
 * the method: a plain reciprocal for 1, Eigen's cofactor formulas for 2 to 4, elimination with row
 * swaps from 5 up. Singular means an exactly zero determinant or pivot, so a nearly singular
 * matrix still yields an inverse, possibly with huge entries.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/dense/dense_inverse.hpp"

#include <cmath>
#include <utility>

#include <Eigen/LU>

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

using algebra_sparse::DMatrix;
using algebra_sparse::DMatrixView;
using algebra_sparse::DMatrixViewMut;

/// Cofactor inverse of a fixed-size matrix; false when det = 0 exactly.
template <int N>
bool cofactor_inverse(DMatrixView<float> m, DMatrixViewMut<float> out) {
  const Eigen::Matrix<float, N, N> fixed = m;
  Eigen::Matrix<float, N, N> inverse;
  float determinant = 0.0f;
  bool invertible = false;
  // A threshold of 0 makes "invertible" mean |det| > 0.
  fixed.computeInverseAndDetWithCheck(inverse, determinant, invertible, 0.0f);
  if (!invertible) return false;
  out = inverse;
  return true;
}

/// Gauss–Jordan elimination with partial pivoting: P·A = L·U and the inverse
/// from it, A eliminated in `a`; false when a pivot is exactly zero.
bool lu_inverse(DMatrixView<float> m, DMatrixViewMut<float> inverse, DMatrixViewMut<float> a) {
  const Eigen::Index n = m.rows();
  a = m;
  inverse.setIdentity();
  for (Eigen::Index col = 0; col < n; ++col) {
    Eigen::Index pivot = col;
    for (Eigen::Index row = col + 1; row < n; ++row) {
      // Strictly greater, so a tie keeps the upper row: candidates 0, -3, 3 pick the -3.
      if (std::fabs(a(row, col)) > std::fabs(a(pivot, col))) pivot = row;
    }
    if (a(pivot, col) == 0.0f) return false;
    if (pivot != col) {
      a.row(pivot).swap(a.row(col));
      inverse.row(pivot).swap(inverse.row(col));
    }
    // Held in a local because the next line turns a(col, col) into 1, while the inverse's row
    // still needs the old pivot.
    const float diagonal = a(col, col);
    a.row(col) /= diagonal;
    inverse.row(col) /= diagonal;
    // Rows above the pivot are cleared too, so `a` ends as the identity and no back substitution
    // is needed.
    for (Eigen::Index row = 0; row < n; ++row) {
      if (row == col) continue;
      const float factor = a(row, col);
      if (factor == 0.0f) continue;
      a.row(row) -= factor * a.row(col);
      inverse.row(row) -= factor * inverse.row(col);
    }
  }
  return true;
}

}  // namespace

// Only the elimination touches `work`. On false, `inverse` may hold a half-reduced result, so its
// contents must not be used.
bool try_inverse_into(DMatrixView<float> m, DMatrixViewMut<float> inverse, DMatrixViewMut<float> work) {
  switch (m.rows()) {
    case 0:
      return true;
    case 1:
      if (m(0, 0) == 0.0f) return false;
      inverse(0, 0) = 1.0f / m(0, 0);
      return true;
    case 2:
      return cofactor_inverse<2>(m, inverse);
    case 3:
      return cofactor_inverse<3>(m, inverse);
    case 4:
      return cofactor_inverse<4>(m, inverse);
    default:
      return lu_inverse(m, inverse, work);
  }
}

std::optional<DMatrix<float>> try_inverse(const DMatrix<float>& m) {
  DMatrix<float> inverse(m.rows(), m.cols());
  DMatrix<float> work(m.rows(), m.cols());
  if (!try_inverse_into(algebra_sparse::view(m), algebra_sparse::view_mut(inverse), algebra_sparse::view_mut(work)))
    return std::nullopt;
  return inverse;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
