#pragma once

#include <vector>

#include <Eigen/Core>

namespace tarvensim_core::pipeline::inertia_force {

/// The last row of the unreduced block of the symmetric tridiagonal matrix T that begins at
/// row `start`: T splits after row i where |e_i| ≤ ε·√|d_i|·√|d_{i+1}|, a change below the
/// rounding of every eigenvalue, relative to the diagonal entries beside it.
Eigen::Index unreduced_block_end(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                                 const Eigen::Ref<const Eigen::VectorXd>& off_diagonal, Eigen::Index start);

/// The eigenvalues of the symmetric tridiagonal matrix T (diagonal `diagonal`, off-diagonal
/// `off_diagonal`), ascending, into `eigenvalues` (T's size), by the root-free QL/QR iteration
/// of Pal, Walker and Kahan (LAPACK's dsterf): T splits into the blocks of
/// `unreduced_block_end`, each block is scaled by a power of two to a largest entry in [1, 2),
/// and each sweep works on d_i and e_i² with no square root. Each is within some n·ε·‖T‖ of
/// the exact eigenvalue. Returns false where an entry or an eigenvalue is not finite or the
/// sweeps do not converge within 30·n. The sweeps' e_i² are kept in `squared_off` (sized here).
bool tridiagonal_eigenvalues(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                             const Eigen::Ref<const Eigen::VectorXd>& off_diagonal,
                             Eigen::Ref<Eigen::VectorXd> eigenvalues, std::vector<double>& squared_off);

}  // namespace tarvensim_core::pipeline::inertia_force
