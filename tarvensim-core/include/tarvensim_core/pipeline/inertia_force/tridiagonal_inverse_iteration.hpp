#pragma once

#include <memory>

#include <Eigen/Core>

namespace tarvensim_core::pipeline::inertia_force {

/// The working storage of `tridiagonal_eigenvectors`, kept from call to call: a caller that
/// holds one (from the thread's pools) allocates nothing once it has seen its largest T.
class InverseIterationScratch {
 public:
  InverseIterationScratch();
  InverseIterationScratch(InverseIterationScratch&&) noexcept;
  InverseIterationScratch& operator=(InverseIterationScratch&&) noexcept;
  ~InverseIterationScratch();

  /// Nothing to clear: every call sizes and writes what it reads.
  void reset() {}

  struct Storage;
  Storage& storage() { return *storage_; }

 private:
  std::unique_ptr<Storage> storage_;
};

/// Unit eigenvectors of an unreduced symmetric tridiagonal matrix T (diagonal `diagonal`,
/// off-diagonal `off_diagonal`, none of it negligible) for its eigenvalues `eigenvalues`,
/// ascending and correct to rounding, by inverse iteration: x ← (T − λ·1)⁻¹·x from a fixed
/// pseudo-random start until the growth ‖x⁺‖/‖x‖ shows a residual at rounding, then once
/// more. Eigenvalues within 10⁻³·‖T‖ of the one before form a cluster, whose vectors are
/// kept orthogonal by Gram–Schmidt at each solve, and a shift within 10·ε·|λ| of its cluster's
/// one before is moved 10·ε·|λ| past it (a repeated eigenvalue's shifts would otherwise give
/// each vector the direction of the last); farther apart, their orthogonality is to ε·‖T‖ over
/// the gap. Four shifts of different clusters are iterated at a time, each with the
/// arithmetic (and the bits) it has alone after its cluster's earlier vectors. Writes the
/// vectors as the columns of `vectors` (T's size by the eigenvalues' count) and returns false
/// where an iteration does not settle.
bool tridiagonal_eigenvectors(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                              const Eigen::Ref<const Eigen::VectorXd>& off_diagonal,
                              const Eigen::Ref<const Eigen::VectorXd>& eigenvalues, Eigen::Ref<Eigen::MatrixXd> vectors,
                              InverseIterationScratch& scratch);

}  // namespace tarvensim_core::pipeline::inertia_force
