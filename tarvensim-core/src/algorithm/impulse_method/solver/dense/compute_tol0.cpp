#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"

#include <cmath>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/float_ops.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

void compute_tol0(algebra_sparse::DMatrixView<float> W, std::span<float> out, float tolerance) {
  check_eq(static_cast<std::uint64_t>(W.rows()), static_cast<std::uint64_t>(W.cols()));
  check_eq(out.size(), static_cast<std::uint64_t>(W.rows()));
  for (Eigen::Index i = 0; i < W.cols(); ++i) {
    float largest = 0.0f;
    for (Eigen::Index j = 0; j < W.rows(); ++j) largest = tarven_utils::fmax(largest, std::fabs(W(j, i)));
    out[static_cast<std::size_t>(i)] = tolerance / largest;
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
