#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

#include <algorithm>
#include <array>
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

/// Columns [c, c + 2·kPairs) of Q·Y in place, Q = H_0·H_1⋯H_{n−2} the reduction's reflectors
/// H_i = 1 − τ_i·v_i·v_iᵀ (v_i's entry 1 at row i + 1, the rest packed below the subdiagonal
/// of column i), applied from the last; columns past Y's are zero. Each column's w = v_iᵀ·y is
/// summed in row order, then y −= (τ_i·w)·v_i. The columns' rows are held as kPairs register
/// pairs, so that each loaded entry of v_i serves all of them, and the pairs' sums are
/// separate chains that run side by side.
template <std::size_t kPairs>
void apply_reflectors(const Eigen::MatrixXd& packed, const Eigen::VectorXd& coefficients, Eigen::MatrixXd& y,
                      Eigen::Index c, std::vector<std::array<ColumnPair, kPairs>>& rows) {
  const Eigen::Index n = y.rows(), k = y.cols();
  const auto entry = [&](Eigen::Index r, Eigen::Index column) { return column < k ? y(r, column) : 0.0; };
  for (Eigen::Index r = 0; r < n; ++r) {
    for (std::size_t h = 0; h < kPairs; ++h) {
      const auto column = c + 2 * static_cast<Eigen::Index>(h);
      rows[static_cast<std::size_t>(r)][h] = ColumnPair{entry(r, column), entry(r, column + 1)};
    }
  }
  for (Eigen::Index i = n - 2; i >= 0; --i) {
    const double* v = packed.data() + i * packed.outerStride() + i + 2;
    const Eigen::Index length = n - 2 - i;
    const auto first = static_cast<std::size_t>(i + 1);
    std::array<ColumnPair, kPairs> w = rows[first];
    for (Eigen::Index r = 0; r < length; ++r) {
      for (std::size_t h = 0; h < kPairs; ++h) w[h] += v[r] * rows[first + 1 + static_cast<std::size_t>(r)][h];
    }
    for (std::size_t h = 0; h < kPairs; ++h) {
      w[h] *= coefficients[i];
      rows[first][h] -= w[h];
    }
    for (Eigen::Index r = 0; r < length; ++r) {
      for (std::size_t h = 0; h < kPairs; ++h) rows[first + 1 + static_cast<std::size_t>(r)][h] -= v[r] * w[h];
    }
  }
  for (Eigen::Index r = 0; r < n; ++r) {
    for (std::size_t h = 0; h < kPairs; ++h) {
      for (Eigen::Index j = 0; j < 2; ++j) {
        const Eigen::Index column = c + 2 * static_cast<Eigen::Index>(h) + j;
        if (column < k) y(r, column) = rows[static_cast<std::size_t>(r)][h][j];
      }
    }
  }
}

/// Q·Y (`apply_reflectors`) eight columns at a time, and four where four or fewer are left:
/// at 57 by 28, four columns at a time take a third less time than Eigen's
/// reflector-by-reflector products, and eight a fifth less than four: each pair's sum is a
/// chain of additions, and four of them hide more of an addition's latency than two.
Eigen::MatrixXd back_transform(const Eigen::Tridiagonalization<Eigen::MatrixXd>& reduction, Eigen::MatrixXd y) {
  const Eigen::Index n = y.rows(), k = y.cols();
  const Eigen::MatrixXd& packed = reduction.packedMatrix();
  const Eigen::VectorXd coefficients = reduction.householderCoefficients();
  std::vector<std::array<ColumnPair, 4>> eight(static_cast<std::size_t>(n));
  std::vector<std::array<ColumnPair, 2>> four(static_cast<std::size_t>(n));
  for (Eigen::Index c = 0; c < k;) {
    if (k - c > 4) {
      apply_reflectors<4>(packed, coefficients, y, c, eight);
      c += 8;
    } else {
      apply_reflectors<2>(packed, coefficients, y, c, four);
      c += 4;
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
