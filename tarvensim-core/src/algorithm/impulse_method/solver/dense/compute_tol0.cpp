#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"

#include <cmath>

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

void compute_tol0(algebra_sparse::DMatrixView<float> W, std::span<float> out, float tolerance) {
  check_eq(static_cast<std::uint64_t>(W.rows()), static_cast<std::uint64_t>(W.cols()));
  check_eq(out.size(), static_cast<std::uint64_t>(W.rows()));
  for (Eigen::Index i = 0; i < W.cols(); ++i) {
    // largest is never NaN, so fmax(largest, a) is this comparison, which skips a NaN a.
    float largest = 0.0f;
    for (Eigen::Index j = 0; j < W.rows(); ++j) {
      const float a = std::fabs(W(j, i));
      largest = largest < a ? a : largest;
    }
    out[static_cast<std::size_t>(i)] = tolerance / largest;
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
