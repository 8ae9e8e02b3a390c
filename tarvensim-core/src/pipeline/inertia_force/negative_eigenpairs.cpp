/*
 * Finds the eigenvalues below zero of a symmetric matrix, with their eigenvectors, by way of a
 * scaled tridiagonal form. That form splits into blocks wherever an off-diagonal entry is
 * negligible. A first pass over the blocks gathers their negative eigenvalues, a second finds the
 * matching vectors by inverse iteration, and the reduction's Q and the scale are then undone.
 */
#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

#include <algorithm>
#include <cstdint>

#include "tarvensim_core/pipeline/inertia_force/exact_double_passes.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"

namespace tarvensim_core::pipeline::inertia_force {

std::optional<NegativeEigenpairs> negative_eigenpairs(const Eigen::MatrixXd& symmetric,
                                                      NegativeEigenpairsScratch& scratch) {
  const Eigen::Index n = symmetric.rows();
  if (symmetric.cols() != n) return std::nullopt;
  const auto entries = static_cast<std::uint64_t>(symmetric.size());
  const std::optional<double> largest = largest_finite_magnitude(symmetric.data(), entries);
  if (!largest) return std::nullopt;
  if (n == 0) {
    return NegativeEigenpairs{Eigen::Map<Eigen::VectorXd>(nullptr, 0), Eigen::Map<Eigen::MatrixXd>(nullptr, 0, 0)};
  }
  // Entries within [−1, 1], against over- and underflow (as Eigen's solver scales).
  const double scale = *largest == 0.0 ? 1.0 : *largest;
  TridiagonalReduction& reduction = scratch.reduction;
  reduce_to_tridiagonal(symmetric, scale, reduction);
  const Eigen::VectorXd& diagonal = reduction.diagonal;
  const Eigen::VectorXd& off_diagonal = reduction.off_diagonal;

  std::vector<NegativeEigenpairsScratch::Block>& blocks = scratch.blocks;
  std::vector<double>& values = scratch.values;
  blocks.clear();
  values.clear();
  // Sized for the largest possible block; each block overwrites the head, so its negatives must be
  // copied out before the next.
  scratch.lambda.resize(n);
  for (Eigen::Index start = 0; start < n;) {
    const Eigen::Index end = unreduced_block_end(diagonal, off_diagonal, start);
    const Eigen::Index size = end - start + 1;
    auto block_lambda = scratch.lambda.head(size);
    if (!tridiagonal_eigenvalues(diagonal.segment(start, size), off_diagonal.segment(start, size - 1), block_lambda,
                                 scratch.squared_off)) {
      return std::nullopt;
    }
    // Ascending: the negative ones come first.
    const auto negatives =
        static_cast<Eigen::Index>(std::ranges::count_if(block_lambda, [](double l) { return l < 0.0; }));
    // The offset into `values` is also the block's first column in `vectors`: with negatives {−3,
    // −1} and then {−2}, the second block has offset 2, and the values stay grouped by block, not
    // sorted overall.
    blocks.push_back({start, size, static_cast<Eigen::Index>(values.size()), negatives});
    values.insert(values.end(), block_lambda.data(), block_lambda.data() + negatives);
    start = end + 1;
  }

  const auto count = static_cast<Eigen::Index>(values.size());
  // Mapped only after the last insert, which may reallocate `values`.
  Eigen::Map<Eigen::VectorXd> negative_values(values.data(), count);
  // Zeroed because each block writes only its own rows; its vectors are zero in all others.
  scratch.vectors.assign(static_cast<std::size_t>(n * count), 0.0);
  Eigen::Map<Eigen::MatrixXd> vectors(scratch.vectors.data(), n, count);
  for (const NegativeEigenpairsScratch::Block& b : blocks) {
    if (b.negatives == 0) continue;
    if (!tridiagonal_eigenvectors(diagonal.segment(b.start, b.size), off_diagonal.segment(b.start, b.size - 1),
                                  negative_values.segment(b.first_negative, b.negatives),
                                  vectors.block(b.start, b.first_negative, b.size, b.negatives),
                                  scratch.inverse_iteration)) {
      return std::nullopt;
    }
  }
  apply_reduction_q(reduction, vectors);
  // Last, because the inverse iteration's shifts must be eigenvalues of the scaled matrix; scaling
  // leaves the vectors unchanged.
  negative_values *= scale;
  return NegativeEigenpairs{negative_values, vectors};
}

}  // namespace tarvensim_core::pipeline::inertia_force
