#pragma once

// The numerical pieces of operational-space control: orientation error,
// pseudo-inverses with a relative cut-off, the end-effector inertia matrices with
// the dynamically consistent null-space projector, and null-space posture torques.
// 6-vectors and 6×6 matrices put the rotational part first.

#include <Eigen/Core>

namespace tarvensim_osc::utils {

using Matrix6 = Eigen::Matrix<float, 6, 6>;
using Vector6 = Eigen::Matrix<float, 6, 1>;
/// 6 × n end-effector Jacobian, rows 0–2 angular, 3–5 linear.
using Jacobian = Eigen::Matrix<float, 6, Eigen::Dynamic>;
/// The three linear rows of a Jacobian.
using LinearJacobian = Eigen::Matrix<float, 3, Eigen::Dynamic>;

/// e = ½·(c₁ × d₁ + c₂ × d₂ + c₃ × d₃) over the columns of the current and desired
/// rotations: for small misalignments the axis-angle turning current toward desired.
Eigen::Vector3f orientation_error(const Eigen::Matrix3f& desired, const Eigen::Matrix3f& current);

/// Pseudo-inverses by singular value decomposition, singular values not above
/// ε·σ_max treated as zero, ε = dimension × float epsilon.
Eigen::Matrix3f pseudo_inverse_3x3(const Eigen::Matrix3f& a);
Matrix6 pseudo_inverse_6x6(const Matrix6& a);

struct CoupledMatrices {
  /// Λ = pinv(J M⁻¹ Jᵀ).
  Matrix6 lambda;
  /// N = I − J̄ J with J̄ = M⁻¹ Jᵀ Λ.
  Eigen::MatrixXf nullspace;
};

struct UncoupledMatrices {
  /// pinv of the rotational and translational diagonal blocks of J M⁻¹ Jᵀ.
  Eigen::Matrix3f lambda_rot;
  Eigen::Matrix3f lambda_pos;
  /// N from the full (coupled) Λ.
  Eigen::MatrixXf nullspace;
};

struct PositionMatrices {
  /// Λ = pinv(J M⁻¹ Jᵀ) of the linear rows alone.
  Eigen::Matrix3f lambda;
  /// N = I − J̄ J with J̄ = M⁻¹ Jᵀ Λ, from the linear rows alone.
  Eigen::MatrixXf nullspace;
};

/// M⁻¹ comes from the LᵀL factorisation the step uses, a singular pivot of M raised to its
/// floor; a non-finite M faults with "Mass matrix should be invertible".
CoupledMatrices opspace_matrices_coupled(const Eigen::MatrixXf& inertia, const Jacobian& jacobian);
UncoupledMatrices opspace_matrices_uncoupled(const Eigen::MatrixXf& inertia, const Jacobian& jacobian);
/// The task of the end-effector position only.
PositionMatrices opspace_matrices_position(const Eigen::MatrixXf& inertia, const LinearJacobian& jacobian);

/// Nᵀ·(M·a) with the posture acceleration a = k·(q* − q) − 2√k·q̇. Vectors of
/// different lengths fault with "Matrix addition/subtraction dimensions mismatch.".
Eigen::VectorXf nullspace_torques(const Eigen::MatrixXf& inertia, const Eigen::MatrixXf& nullspace,
                                  const Eigen::VectorXf& target, const Eigen::VectorXf& positions,
                                  const Eigen::VectorXf& velocities, float gain);

}  // namespace tarvensim_osc::utils
