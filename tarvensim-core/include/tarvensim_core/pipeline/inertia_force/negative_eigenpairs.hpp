#pragma once

#include <optional>

#include <Eigen/Core>

#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// The eigenpairs of a symmetric matrix C = Z·Λ·Zᵀ (Zᵀ·Z = 1) with λ < 0: their values and
/// their orthonormal eigenvectors as the columns of `vectors`.
struct NegativeEigenpairs {
  Eigen::VectorXd values;
  Eigen::MatrixXd vectors;
};

/// The negative eigenpairs of the symmetric matrix `symmetric` (C), with the other half of
/// the vectors never formed: C is reduced to tridiagonal form T = Qᵀ·C·Q (Householder), T's
/// eigenvalues are taken alone (the root-free QL/QR of `tridiagonal_eigenvalues`, n² work),
/// each negative one's eigenvector of T by inverse iteration (n work), and Q applied to those
/// vectors alone. The eigenvalues are those of Eigen's `SelfAdjointEigenSolver` on C, and
/// C₋ = Z₋·Λ₋·Z₋ᵀ its decomposition's, to rounding (n·ε·‖C‖); an eigenvalue within rounding
/// of zero may fall on either side. Nothing where C is not square, has a non-finite entry, or
/// an eigenvalue or eigenvector does not converge. The inverse iteration works in `scratch`.
std::optional<NegativeEigenpairs> negative_eigenpairs(const Eigen::MatrixXd& symmetric,
                                                      InverseIterationScratch& scratch);

}  // namespace tarvensim_core::pipeline::inertia_force
