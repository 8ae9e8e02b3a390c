#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <Eigen/Eigenvalues>

#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

/// An unreduced block of T: its rows, and where its negative eigenvalues lie among all.
struct TridiagonalBlock {
  Eigen::Index start, size, first_negative, negatives;
};

/// Two doubles, one SSE2 or NEON register: one row's entries in two columns.
using ColumnPair = double __attribute__((vector_size(16)));

/// Q·Y with Q = H_0·H_1⋯H_{n−2} the reduction's reflectors H_i = 1 − τ_i·v_i·v_iᵀ (v_i's
/// entry 1 at row i + 1, the rest packed below the subdiagonal of column i), applied from the
/// last to four columns of Y at a time (a short last group padded with zero columns): each
/// column's w = v_iᵀ·y is summed in row order, then y −= (τ_i·w)·v_i. The four columns' rows
/// are held as two pairs, so that each loaded entry of v_i serves four columns: at 57 by 28,
/// a third less time than Eigen's reflector-by-reflector products.
Eigen::MatrixXd back_transform(const Eigen::Tridiagonalization<Eigen::MatrixXd>& reduction, Eigen::MatrixXd y) {
  constexpr Eigen::Index kGroup = 4;
  const Eigen::Index n = y.rows(), k = y.cols();
  const Eigen::MatrixXd& packed = reduction.packedMatrix();
  const Eigen::VectorXd coefficients = reduction.householderCoefficients();
  std::vector<ColumnPair> left(static_cast<std::size_t>(n)), right(static_cast<std::size_t>(n));
  for (Eigen::Index c = 0; c < k; c += kGroup) {
    const auto entry = [&](Eigen::Index r, Eigen::Index column) { return column < k ? y(r, column) : 0.0; };
    for (Eigen::Index r = 0; r < n; ++r) {
      left[r] = ColumnPair{entry(r, c), entry(r, c + 1)};
      right[r] = ColumnPair{entry(r, c + 2), entry(r, c + 3)};
    }
    for (Eigen::Index i = n - 2; i >= 0; --i) {
      const double* v = packed.data() + i * packed.outerStride() + i + 2;
      const Eigen::Index length = n - 2 - i;
      ColumnPair w_left = left[i + 1], w_right = right[i + 1];
      for (Eigen::Index r = 0; r < length; ++r) {
        w_left += v[r] * left[i + 2 + r];
        w_right += v[r] * right[i + 2 + r];
      }
      w_left *= coefficients[i];
      w_right *= coefficients[i];
      left[i + 1] -= w_left;
      right[i + 1] -= w_right;
      for (Eigen::Index r = 0; r < length; ++r) {
        left[i + 2 + r] -= v[r] * w_left;
        right[i + 2 + r] -= v[r] * w_right;
      }
    }
    for (Eigen::Index r = 0; r < n; ++r) {
      const double row[kGroup] = {left[r][0], left[r][1], right[r][0], right[r][1]};
      for (Eigen::Index j = 0; j < kGroup && c + j < k; ++j) y(r, c + j) = row[j];
    }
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
