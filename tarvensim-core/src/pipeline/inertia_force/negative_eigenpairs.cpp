#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tarvensim_core/pipeline/inertia_force/exact_double_passes.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_reduction.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

/// An unreduced block of T: its rows, and where its negative eigenvalues lie among all.
struct TridiagonalBlock {
  Eigen::Index start, size, first_negative, negatives;
};

}  // namespace

std::optional<NegativeEigenpairs> negative_eigenpairs(const Eigen::MatrixXd& symmetric,
                                                      InverseIterationScratch& scratch) {
  const Eigen::Index n = symmetric.rows();
  if (symmetric.cols() != n) return std::nullopt;
  const auto entries = static_cast<std::uint64_t>(symmetric.size());
  const std::optional<double> largest = largest_finite_magnitude(symmetric.data(), entries);
  if (!largest) return std::nullopt;
  if (n == 0) return NegativeEigenpairs{};
  // Entries within [−1, 1], against over- and underflow (as Eigen's solver scales).
  const double scale = *largest == 0.0 ? 1.0 : *largest;
  Eigen::MatrixXd scaled(n, n);
  divide_run(symmetric.data(), entries, scale, scaled.data());
  const TridiagonalReduction reduction = reduce_to_tridiagonal(scaled);
  const Eigen::VectorXd& diagonal = reduction.diagonal;
  const Eigen::VectorXd& off_diagonal = reduction.off_diagonal;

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
                                  tridiagonal_vectors.block(b.start, b.first_negative, b.size, b.negatives), scratch)) {
      return std::nullopt;
    }
  }
  return NegativeEigenpairs{scale * negative_values, apply_reduction_q(reduction, std::move(tridiagonal_vectors))};
}

}  // namespace tarvensim_core::pipeline::inertia_force
