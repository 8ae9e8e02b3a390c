#include "tarvensim_core/algorithm/impulse_method/solver/dense/dense_inverse.hpp"

#include <cmath>
#include <utility>

#include <Eigen/LU>

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

using algebra_sparse::DMatrix;

/// Cofactor inverse of a fixed-size matrix; none when det = 0 exactly.
template <int N>
std::optional<DMatrix<float>> cofactor_inverse(const DMatrix<float>& m) {
  const Eigen::Matrix<float, N, N> fixed = m;
  Eigen::Matrix<float, N, N> inverse;
  float determinant = 0.0f;
  bool invertible = false;
  // A threshold of 0 makes "invertible" mean |det| > 0.
  fixed.computeInverseAndDetWithCheck(inverse, determinant, invertible, 0.0f);
  if (!invertible) return std::nullopt;
  return DMatrix<float>(inverse);
}

/// Gauss–Jordan elimination with partial pivoting: P·A = L·U and the inverse
/// from it; none when a pivot is exactly zero.
std::optional<DMatrix<float>> lu_inverse(const DMatrix<float>& m) {
  const Eigen::Index n = m.rows();
  DMatrix<float> a = m;
  DMatrix<float> inverse = DMatrix<float>::Identity(n, n);
  for (Eigen::Index col = 0; col < n; ++col) {
    Eigen::Index pivot = col;
    for (Eigen::Index row = col + 1; row < n; ++row) {
      if (std::fabs(a(row, col)) > std::fabs(a(pivot, col))) pivot = row;
    }
    if (a(pivot, col) == 0.0f) return std::nullopt;
    if (pivot != col) {
      a.row(pivot).swap(a.row(col));
      inverse.row(pivot).swap(inverse.row(col));
    }
    const float diagonal = a(col, col);
    a.row(col) /= diagonal;
    inverse.row(col) /= diagonal;
    for (Eigen::Index row = 0; row < n; ++row) {
      if (row == col) continue;
      const float factor = a(row, col);
      if (factor == 0.0f) continue;
      a.row(row) -= factor * a.row(col);
      inverse.row(row) -= factor * inverse.row(col);
    }
  }
  return inverse;
}

}  // namespace

std::optional<DMatrix<float>> try_inverse(const DMatrix<float>& m) {
  switch (m.rows()) {
    case 0:
      return DMatrix<float>(0, 0);
    case 1:
      if (m(0, 0) == 0.0f) return std::nullopt;
      return DMatrix<float>::Constant(1, 1, 1.0f / m(0, 0));
    case 2:
      return cofactor_inverse<2>(m);
    case 3:
      return cofactor_inverse<3>(m);
    case 4:
      return cofactor_inverse<4>(m);
    default:
      return lu_inverse(m);
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
