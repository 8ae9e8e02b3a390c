#include <Eigen/Cholesky>

#include "tarven_utils/fault.hpp"
#include "tarvensim_osc/utils.hpp"

namespace tarvensim_osc::utils {

namespace {

Eigen::MatrixXf inverse_of(const Eigen::MatrixXf& inertia) {
  const Eigen::LLT<Eigen::MatrixXf> factor(inertia);
  if (factor.info() != Eigen::Success || !inertia.allFinite()) tarven_utils::fault("Mass matrix should be invertible");
  return factor.solve(Eigen::MatrixXf::Identity(inertia.rows(), inertia.cols()));
}

/// N = I − J̄·J with J̄ = M⁻¹·Jᵀ·Λ.
template <class J, class Lambda>
Eigen::MatrixXf nullspace_of(const Eigen::MatrixXf& inverse, const J& jacobian, const Lambda& lambda) {
  const Eigen::MatrixXf generalised_inverse = inverse * jacobian.transpose() * lambda;
  return Eigen::MatrixXf::Identity(inverse.rows(), inverse.cols()) - generalised_inverse * jacobian;
}

}  // namespace

CoupledMatrices opspace_matrices_coupled(const Eigen::MatrixXf& inertia, const Jacobian& jacobian) {
  const Eigen::MatrixXf inverse = inverse_of(inertia);
  const Matrix6 lambda = pseudo_inverse_6x6(jacobian * inverse * jacobian.transpose());
  return {lambda, nullspace_of(inverse, jacobian, lambda)};
}

UncoupledMatrices opspace_matrices_uncoupled(const Eigen::MatrixXf& inertia, const Jacobian& jacobian) {
  const Eigen::MatrixXf inverse = inverse_of(inertia);
  const Matrix6 lambda_inverse = jacobian * inverse * jacobian.transpose();
  const Matrix6 lambda = pseudo_inverse_6x6(lambda_inverse);
  return {pseudo_inverse_3x3(lambda_inverse.topLeftCorner<3, 3>()),
          pseudo_inverse_3x3(lambda_inverse.bottomRightCorner<3, 3>()), nullspace_of(inverse, jacobian, lambda)};
}

PositionMatrices opspace_matrices_position(const Eigen::MatrixXf& inertia, const LinearJacobian& jacobian) {
  const Eigen::MatrixXf inverse = inverse_of(inertia);
  const Eigen::Matrix3f lambda = pseudo_inverse_3x3(jacobian * inverse * jacobian.transpose());
  return {lambda, nullspace_of(inverse, jacobian, lambda)};
}

}  // namespace tarvensim_osc::utils
