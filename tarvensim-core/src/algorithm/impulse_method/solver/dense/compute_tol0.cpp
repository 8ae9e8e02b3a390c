#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"

#include <cmath>

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

/// max_j |column[j]| from 0, NaN entries ignored: four running maxima over packets of
/// entries, then the rest one by one. The magnitudes are never negative, so their
/// maximum is exact in any order. Eigen's max is std::max(lanes, a) lane by lane (its
/// packet form keeps the first operand where the second is NaN), so a NaN entry is
/// skipped as in a one-by-one scan.
float largest_magnitude(const float* column, Eigen::Index rows) {
  // largest is never NaN, so fmax(largest, a) is this comparison, which skips a NaN a.
  float largest = 0.0f;
  Eigen::Index j = 0;
  if (rows >= 4) {
    using Packet = Eigen::Array4f;
    Packet lanes = Packet::Zero();
    for (; j + 4 <= rows; j += 4) lanes = lanes.max(Eigen::Map<const Packet>(column + j).abs());
    for (int k = 0; k < 4; ++k) largest = largest < lanes[k] ? lanes[k] : largest;
  }
  for (; j < rows; ++j) {
    const float a = std::fabs(column[j]);
    largest = largest < a ? a : largest;
  }
  return largest;
}

}  // namespace

void compute_tol0(algebra_sparse::DMatrixView<float> W, std::span<float> out, float tolerance) {
  check_eq(static_cast<std::uint64_t>(W.rows()), static_cast<std::uint64_t>(W.cols()));
  check_eq(out.size(), static_cast<std::uint64_t>(W.rows()));
  for (Eigen::Index i = 0; i < W.cols(); ++i) {
    out[static_cast<std::size_t>(i)] = tolerance / largest_magnitude(W.col(i).data(), W.rows());
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
