#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <Eigen/Eigenvalues>

#include "pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

/// An unreduced block of T: its rows, and where its negative eigenvalues lie among all.
struct TridiagonalBlock {
  Eigen::Index start, size, first_negative, negatives;
};

/// Q·Y with Q = H_0·H_1⋯H_{n−2} the reduction's reflectors, applied one at a time from the
/// last: at these sizes (57 by 30) a quarter fewer instructions than Eigen's blocked product.
Eigen::MatrixXd back_transform(const Eigen::Tridiagonalization<Eigen::MatrixXd>& reduction, Eigen::MatrixXd y) {
  const Eigen::Index n = y.rows();
  const Eigen::MatrixXd& packed = reduction.packedMatrix();
  const Eigen::VectorXd coefficients = reduction.householderCoefficients();
  Eigen::VectorXd workspace(y.cols());
  for (Eigen::Index i = n - 2; i >= 0; --i) {
    y.bottomRows(n - 1 - i).applyHouseholderOnTheLeft(packed.col(i).tail(n - 2 - i), coefficients[i],
                                                      workspace.data());
  }
  return y;
}

}  // namespace

std::optional<NegativeEigenpairs> negative_eigenpairs(const Eigen::MatrixXd& symmetric) {
  const Eigen::Index n = symmetric.rows();
  if (!symmetric.allFinite()) return std::nullopt;
  if (n == 0) return NegativeEigenpairs{};
  // Entries within [−1, 1], against over- and underflow (as Eigen's solver scales).
  const double largest = symmetric.cwiseAbs().maxCoeff();
  const double scale = largest == 0.0 ? 1.0 : largest;
  const Eigen::Tridiagonalization<Eigen::MatrixXd> reduction(symmetric / scale);
  const Eigen::VectorXd diagonal = reduction.diagonal();
  const Eigen::VectorXd off_diagonal = reduction.subDiagonal();

  std::vector<TridiagonalBlock> blocks;
  std::vector<double> values;
  Eigen::VectorXd lambda(n);
  for (Eigen::Index start = 0; start < n;) {
    const Eigen::Index end = unreduced_block_end(diagonal, off_diagonal, start);
    const Eigen::Index size = end - start + 1;
    auto block_lambda = lambda.head(size);
    if (!tridiagonal_eigenvalues(diagonal.segment(start, size), off_diagonal.segment(start, size - 1), block_lambda)) {
      return std::nullopt;
    }
    // Ascending: the negative ones come first.
    const auto negatives =
        static_cast<Eigen::Index>(std::ranges::count_if(block_lambda, [](double l) { return l < 0.0; }));
    blocks.push_back({start, size, static_cast<Eigen::Index>(values.size()), negatives});
    values.insert(values.end(), block_lambda.data(), block_lambda.data() + negatives);
    start = end + 1;
  }

  const Eigen::Map<const Eigen::VectorXd> negative_values(values.data(), static_cast<Eigen::Index>(values.size()));
  Eigen::MatrixXd tridiagonal_vectors = Eigen::MatrixXd::Zero(n, negative_values.size());
  for (const TridiagonalBlock& b : blocks) {
    if (b.negatives == 0) continue;
    if (!tridiagonal_eigenvectors(diagonal.segment(b.start, b.size), off_diagonal.segment(b.start, b.size - 1),
                                  negative_values.segment(b.first_negative, b.negatives),
                                  tridiagonal_vectors.block(b.start, b.first_negative, b.size, b.negatives))) {
      return std::nullopt;
    }
  }
  return NegativeEigenpairs{scale * negative_values, back_transform(reduction, std::move(tridiagonal_vectors))};
}

}  // namespace tarvensim_core::pipeline::inertia_force
