#include <Eigen/SVD>

#include "tarvensim_osc/utils.hpp"

namespace tarvensim_osc::utils {

namespace {

/// V·Σ⁺·Uᵀ, singular values not above `relative`·σ_max dropped.
template <int N>
Eigen::Matrix<float, N, N> pseudo_inverse(const Eigen::Matrix<float, N, N>& a, float relative) {
  const Eigen::JacobiSVD<Eigen::Matrix<float, N, N>> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
  const auto& sigma = svd.singularValues();
  // Singular values come sorted in decreasing order.
  const float cutoff = relative * sigma[0];
  Eigen::Matrix<float, N, 1> inverted = Eigen::Matrix<float, N, 1>::Zero();
  for (int k = 0; k < N; ++k) {
    if (sigma[k] > cutoff) inverted[k] = 1.0f / sigma[k];
  }
  return svd.matrixV() * inverted.asDiagonal() * svd.matrixU().transpose();
}

}  // namespace

Eigen::Matrix3f pseudo_inverse_3x3(const Eigen::Matrix3f& a) {
  return pseudo_inverse<3>(a, 3.0f * Eigen::NumTraits<float>::epsilon());
}

Matrix6 pseudo_inverse_6x6(const Matrix6& a) { return pseudo_inverse<6>(a, 6.0f * Eigen::NumTraits<float>::epsilon()); }

}  // namespace tarvensim_osc::utils
