#include <vector>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algebra_sparse/factorization/ltl.hpp"
#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_osc/utils.hpp"

namespace tarvensim_osc::utils {

namespace {

/// M⁻¹ through a dense LᵀL factorisation (every row's parent the row before it), a
/// singular pivot raised to its floor as in the step's factorisation of the inertia.
Eigen::MatrixXf inverse_of(const Eigen::MatrixXf& inertia) {
  if (!inertia.allFinite()) tarven_utils::fault("Mass matrix should be invertible");
  const auto n = static_cast<std::size_t>(inertia.rows());
  namespace factorization = algebra_sparse::factorization;
  std::vector<std::uint64_t> parents(n);
  for (std::size_t k = 0; k < n; ++k) parents[k] = k == 0 ? factorization::elimination_tree::NO_PARENT : k - 1;
  Eigen::MatrixXf factor = inertia;
  std::vector<float> floors(n);
  if (factor.rows() == factor.cols()) factorization::minimum_pivots(algebra_sparse::view(factor), floors);
  auto floored = factorization::ltl::ltl_with_pivot_floor<float>(algebra_sparse::view_mut(factor), parents, floors, {});
  if (!floored) tarven_utils::fault("Mass matrix should be invertible");
  Eigen::MatrixXf inverse(inertia.rows(), inertia.cols());
  std::move(floored->factorization).inverse_to(algebra_sparse::view_mut(inverse));
  return inverse;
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
