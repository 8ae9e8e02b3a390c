#pragma once

// Dense column-major matrices and vectors, and borrowed views of them with a column stride:
// entry (r, c) of a view lives at data[r + c·stride].

#include <Eigen/Core>

namespace algebra_sparse {

template <class T>
using DMatrix = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;

template <class T>
using DVector = Eigen::Matrix<T, Eigen::Dynamic, 1>;

template <class T>
using DMatrixView = Eigen::Map<const DMatrix<T>, 0, Eigen::OuterStride<>>;

template <class T>
using DMatrixViewMut = Eigen::Map<DMatrix<T>, 0, Eigen::OuterStride<>>;

/// Read view of a whole owned matrix.
template <class T>
DMatrixView<T> view(const DMatrix<T>& m) {
  return DMatrixView<T>(m.data(), m.rows(), m.cols(), Eigen::OuterStride<>(m.rows()));
}

/// Writable view of a whole owned matrix.
template <class T>
DMatrixViewMut<T> view_mut(DMatrix<T>& m) {
  return DMatrixViewMut<T>(m.data(), m.rows(), m.cols(), Eigen::OuterStride<>(m.rows()));
}

}  // namespace algebra_sparse
