#pragma once

#include <optional>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_reduction.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// The eigenpairs of a symmetric matrix C = Z·Λ·Zᵀ (Zᵀ·Z = 1) with λ < 0: their values and
/// their orthonormal eigenvectors as the columns of `vectors`, held in the scratch of the call
/// that found them until its next call.
struct NegativeEigenpairs {
  Eigen::Map<Eigen::VectorXd> values;
  Eigen::Map<Eigen::MatrixXd> vectors;
};

/// The working storage of `negative_eigenpairs` and the arrays its answer maps, kept from call
/// to call: a caller that holds one (from the thread's pools) allocates nothing once it has
/// seen its largest C.
struct NegativeEigenpairsScratch {
  /// An unreduced block of T: its rows, and where its negative eigenvalues lie among all.
  struct Block {
    Eigen::Index start, size, first_negative, negatives;
  };

  TridiagonalReduction reduction;
  std::vector<Block> blocks;
  /// All of T's eigenvalues, a block's at a time, and the sweeps' e_i².
  Eigen::VectorXd lambda;
  std::vector<double> squared_off;
  /// The negative eigenvalues and their vectors (n by their count, column-major).
  std::vector<double> values, vectors;
  InverseIterationScratch inverse_iteration;

  /// Nothing to clear: every call sizes and writes what it reads.
  void reset() {}
};

/// The negative eigenpairs of the symmetric matrix `symmetric` (C), with the other half of
/// the vectors never formed: C is reduced to tridiagonal form T = Qᵀ·C·Q (Householder), T's
/// eigenvalues are taken alone (the root-free QL/QR of `tridiagonal_eigenvalues`, n² work),
/// each negative one's eigenvector of T by inverse iteration (n work), and Q applied to those
/// vectors alone. The eigenvalues are those of Eigen's `SelfAdjointEigenSolver` on C, and
/// C₋ = Z₋·Λ₋·Z₋ᵀ its decomposition's, to rounding (n·ε·‖C‖); an eigenvalue within rounding
/// of zero may fall on either side. Nothing where C is not square, has a non-finite entry, or
/// an eigenvalue or eigenvector does not converge. Works in, and answers from, `scratch`.
std::optional<NegativeEigenpairs> negative_eigenpairs(const Eigen::MatrixXd& symmetric,
                                                      NegativeEigenpairsScratch& scratch);

}  // namespace tarvensim_core::pipeline::inertia_force
