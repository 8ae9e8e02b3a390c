// The sparse Gauss–Seidel backend's response cache: row i holds H⁻¹·J_iᵀ over the blocks
// J_i touches and W_i = J_i·H⁻¹·J_iᵀ. Its rows are formed a packet of entries at a time,
// bit for bit the entry-by-entry sums of the definition; a build that watches the W floors
// finds the first immovable row, and otherwise gives the same bits. A row on a long block
// keeps its runs of consecutive DOFs, and the next-row couplings are W's off-diagonal.
// The rows are those of the form the processor runs: TARVEN_SIMD=baseline checks the baseline one.

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

namespace {

using algebra_sparse::csm::CsrMatrixView;
using algebra_sparse::diagonal::DiagonalBlockMatrixView;
using tarvensim_core::algorithm::impulse_method::solver::sparse::build_impulse_response_cache;
using tarvensim_core::algorithm::impulse_method::solver::sparse::build_impulse_response_cache_to_immovable;
using tarvensim_core::algorithm::impulse_method::solver::sparse::ImpulseResponseCache;
using tarvensim_core::algorithm::impulse_method::solver::sparse::kLongResponseRun;
using tarvensim_core::algorithm::impulse_method::solver::sparse::next_row_couplings;

/// A block-diagonal H⁻¹ stored symmetric (as every inversion writes it) and positive definite
/// (diagonally dominant), with blocks of 9, 6, 17, 27 and 40 rows (a packet's tail in each, of
/// four or of eight lanes; one to four packets of eight, the last block beyond the 32 rows whose
/// sums are held in registers), and rows of J across one block or several.
struct Fixture {
  std::vector<std::uint64_t> block_rows{0, 9, 15, 32, 59, 99};
  std::vector<std::uint64_t> block_elements{0, 81, 117, 406, 1135, 2735};
  std::vector<std::uint64_t> row_to_block;
  std::vector<float> inverse;
  std::vector<std::uint64_t> row_offsets{0};
  std::vector<std::uint64_t> columns;
  std::vector<float> values;

  explicit Fixture(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> entry(-2.0f, 2.0f);
    std::uniform_real_distribution<float> off_diagonal(-0.2f, 0.2f);
    std::uniform_real_distribution<float> diagonal(2.0f, 3.0f);
    inverse.resize(block_elements.back());
    for (std::size_t b = 0; b + 1 < block_rows.size(); ++b) {
      const std::uint64_t d = block_rows[b + 1] - block_rows[b];
      row_to_block.insert(row_to_block.end(), d, b);
      float* const block = inverse.data() + block_elements[b];
      for (std::uint64_t c = 0; c < d; ++c) {
        for (std::uint64_t r = c; r < d; ++r) {
          block[r + c * d] = block[c + r * d] = r == c ? diagonal(random) : off_diagonal(random);
        }
      }
    }
    // An exact zero of the inverse, which a row's response does not store.
    inverse[3 + 4 * 9] = inverse[4 + 3 * 9] = 0.0f;
    const std::vector<std::vector<std::uint64_t>> rows{
        {0, 2, 3, 8}, {3}, {1, 4, 9, 14}, {10, 11, 15, 23, 31, 40, 58}, {0, 5, 6, 7, 12, 60, 75, 98}};
    for (const auto& row : rows) {
      for (const std::uint64_t column : row) {
        columns.push_back(column);
        values.push_back(entry(random));
      }
      row_offsets.push_back(columns.size());
    }
  }

  DiagonalBlockMatrixView<float> h_inverse() const { return {inverse, block_rows, block_elements, row_to_block}; }
  CsrMatrixView<float> jacobian() const { return {row_offsets, columns, values, block_rows.back()}; }
  std::uint64_t rows() const { return row_offsets.size() - 1; }
};

/// The definition entry by entry: response_l = Σ_e v_e·H⁻¹(j_e, l) over the row's entries
/// e in its block, zeros not stored; W = Σ v_e·response_{j_e} over the stored entries.
struct Reference {
  std::vector<std::vector<std::uint64_t>> indices;
  std::vector<std::vector<float>> values;
  std::vector<float> w;

  explicit Reference(const Fixture& f) {
    const auto H = f.h_inverse();
    for (std::uint64_t i = 0; i < f.rows(); ++i) {
      std::vector<std::uint64_t> row_indices;
      std::vector<float> row_values;
      float w_i = 0.0f;
      for (std::uint64_t b = 0; b + 1 < f.block_rows.size(); ++b) {
        const std::uint64_t first = f.block_rows[b];
        const std::uint64_t d = f.block_rows[b + 1] - first;
        std::vector<float> response(d, 0.0f);
        bool touched = false;
        for (std::uint64_t e = f.row_offsets[i]; e < f.row_offsets[i + 1]; ++e) {
          if (f.columns[e] < first || f.columns[e] >= first + d) continue;
          touched = true;
          const auto block = H.view_block(b);
          for (std::uint64_t l = 0; l < d; ++l) {
            response[l] += f.values[e] * block(static_cast<Eigen::Index>(f.columns[e] - first),
                                               static_cast<Eigen::Index>(l));
          }
        }
        if (!touched) continue;
        for (std::uint64_t l = 0; l < d; ++l) {
          if (response[l] == 0.0f) continue;
          row_indices.push_back(first + l);
          row_values.push_back(response[l]);
        }
        for (std::uint64_t e = f.row_offsets[i]; e < f.row_offsets[i + 1]; ++e) {
          if (f.columns[e] < first || f.columns[e] >= first + d) continue;
          if (response[f.columns[e] - first] != 0.0f) w_i += f.values[e] * response[f.columns[e] - first];
        }
      }
      indices.push_back(row_indices);
      values.push_back(row_values);
      w.push_back(w_i);
    }
  }
};

void expect_rows_of_reference(const ImpulseResponseCache& cache, std::span<const float> w, const Reference& reference,
                              std::uint64_t rows) {
  ASSERT_EQ(cache.num_rows(), rows);
  for (std::uint64_t i = 0; i < rows; ++i) {
    const auto indices = cache.row_indices(i);
    const auto values = cache.row_values(i);
    ASSERT_EQ(std::vector<std::uint64_t>(indices.begin(), indices.end()), reference.indices[i]) << "row " << i;
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(values[k]), std::bit_cast<std::uint32_t>(reference.values[i][k]))
          << "row " << i << ", entry " << k;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(w[i]), std::bit_cast<std::uint32_t>(reference.w[i])) << "row " << i;
  }
}

TEST(ImpulseResponseCache, RowsHaveTheBitsOfTheEntryByEntrySums) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const Fixture f(seed);
    const Reference reference(f);
    ImpulseResponseCache cache;
    std::vector<float> w(f.rows(), -1.0f);
    build_impulse_response_cache(f.h_inverse(), f.jacobian(), w, cache);
    expect_rows_of_reference(cache, w, reference, f.rows());
    // The exact zero of the inverse is left out of row 1 (J on DOF 3 alone).
    EXPECT_EQ(cache.row_indices(1).size(), 8u);
  }
}

TEST(ImpulseResponseCache, BuildWatchingFloorsFindsTheFirstImmovableRow) {
  const Fixture f(7);
  const Reference reference(f);
  // Floors relative to each row's W: f = W·k, so the row is immovable (W < f/20) for k > 20.
  struct Case {
    const char* name;
    std::vector<float> share;  // k per row, 0 for a row without a floor
    std::optional<std::uint64_t> stop;
  };
  const std::vector<Case> cases{
      {"no floors", {}, std::nullopt},
      {"movable floors", {1.0f, 19.0f, 0.0f, 2.0f, 1.0f}, std::nullopt},
      {"immovable third row", {1.0f, 0.0f, 21.0f, 40.0f, 1.0f}, 2},
      {"immovable first row", {1000.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0},
      {"immovable last row after rows without floors", {0.0f, 0.0f, 0.0f, 0.0f, 30.0f}, 4},
  };
  for (const Case& c : cases) {
    std::vector<float> floors;
    for (std::size_t i = 0; i < c.share.size(); ++i) floors.push_back(reference.w[i] * c.share[i]);
    ImpulseResponseCache cache;
    ImpulseResponseCache floored_rows;
    std::vector<float> w(f.rows(), -1.0f);
    const std::optional<std::uint64_t> stop =
        build_impulse_response_cache_to_immovable(f.h_inverse(), f.jacobian(), floors, w, cache, floored_rows);
    EXPECT_EQ(stop, c.stop) << c.name;
    if (!stop) expect_rows_of_reference(cache, w, reference, f.rows());
  }
}

/// Symmetric entries of halves and small whole numbers, so that every product and sum of the
/// cache is exact and the reference compares bit for bit.
Eigen::MatrixXf halves_and_whole_numbers(Eigen::Index n) {
  Eigen::MatrixXf m = Eigen::MatrixXf::Constant(n, n, 0.5f);
  for (Eigen::Index i = 0; i < n; ++i) m(i, i) = 2.0f + static_cast<float>(i);
  return m;
}

/// H⁻¹ as blocks: a free body's 6 × 6 (diagonal: a row's response only on the DOFs it
/// touches), a tree's 9 × 9 (dense) and a 10 × 10 of two uncoupled halves (a response with
/// zeros in the middle of its block). DOFs 0–5, 6–14, 15–24.
struct ResponseFixtureInverse {
  std::vector<Eigen::MatrixXf> blocks;
  std::vector<float> values;
  std::vector<std::uint64_t> row_offsets{0};
  std::vector<std::uint64_t> element_offsets{0};
  std::vector<std::uint64_t> row_to_block;
  Eigen::MatrixXf dense;

  ResponseFixtureInverse() {
    Eigen::MatrixXf free_body = Eigen::MatrixXf::Zero(6, 6);
    free_body.diagonal() << 1.0f, 0.5f, 2.0f, 0.25f, 1.0f, 4.0f;
    Eigen::MatrixXf halves = Eigen::MatrixXf::Zero(10, 10);
    halves.topLeftCorner(5, 5) = halves_and_whole_numbers(5);
    halves.bottomRightCorner(5, 5) = halves_and_whole_numbers(5);
    blocks = {free_body, halves_and_whole_numbers(9), halves};
    dense = Eigen::MatrixXf::Zero(25, 25);
    for (const Eigen::MatrixXf& b : blocks) {
      const std::uint64_t first = row_offsets.back();
      dense.block(static_cast<Eigen::Index>(first), static_cast<Eigen::Index>(first), b.rows(), b.cols()) = b;
      values.insert(values.end(), b.data(), b.data() + b.size());
      for (Eigen::Index r = 0; r < b.rows(); ++r) row_to_block.push_back(row_offsets.size() - 1);
      row_offsets.push_back(first + static_cast<std::uint64_t>(b.rows()));
      element_offsets.push_back(values.size());
    }
  }

  algebra_sparse::diagonal::DiagonalBlockMatrixView<float> view() const {
    return {values, row_offsets, element_offsets, row_to_block};
  }
};

struct ResponseFixtureRows {
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint64_t> columns;
  std::vector<float> values;

  void add(const std::vector<std::pair<std::uint64_t, float>>& entries) {
    for (const auto& [column, value] : entries) {
      columns.push_back(column);
      values.push_back(value);
    }
    offsets.push_back(columns.size());
  }

  algebra_sparse::csm::CsrMatrixView<float> view() const { return {offsets, columns, values, 25}; }

  Eigen::VectorXf dense_row(std::uint64_t i) const {
    Eigen::VectorXf row = Eigen::VectorXf::Zero(25);
    for (std::uint64_t k = offsets[i]; k < offsets[i + 1]; ++k) row(static_cast<Eigen::Index>(columns[k])) = values[k];
    return row;
  }
};

/// A run as (first DOF, entries).
using DofRun = std::pair<std::uint64_t, std::uint64_t>;

struct ResponseRowCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, float>> entries;
  /// Empty where the row keeps no runs (it touches no block of kLongResponseRun DOFs).
  std::vector<DofRun> runs;
};

TEST(ImpulseResponseCache, RowsHoldTheResponseTheirWAndTheRunsOfTheirLongBlocks) {
  static_assert(kLongResponseRun > 6 && kLongResponseRun <= 9);
  const std::vector<ResponseRowCase> cases = {
      {"a free body's row, no runs", {{1, 1.0f}, {4, -2.0f}}, {}},
      {"a tree's row, one run over its block", {{7, 0.5f}, {12, 1.0f}}, {{6, 9}}},
      {"a row on a free body and a tree: a run each", {{2, 1.0f}, {8, 1.0f}}, {{2, 1}, {6, 9}}},
      {"a row on one half of a block: the half", {{16, 1.0f}}, {{15, 5}}},
      {"a row on both halves: one run across them", {{16, 1.0f}, {22, -1.0f}}, {{15, 10}}},
      {"a row on a free body's DOFs 0 and 1 and on a tree", {{0, 1.0f}, {1, 2.0f}, {6, 1.0f}}, {{0, 2}, {6, 9}}},
      {"a row on a free body's last DOF and a tree's first: a run each", {{5, 1.0f}, {6, 1.0f}}, {{5, 1}, {6, 9}}},
      {"a row without entries", {}, {}},
  };
  const ResponseFixtureInverse inverse;
  ResponseFixtureRows jacobian;
  for (const ResponseRowCase& c : cases) jacobian.add(c.entries);
  ImpulseResponseCache cache;
  std::vector<float> w(cases.size(), -1.0f);
  build_impulse_response_cache(inverse.view(), jacobian.view(), w, cache);

  ASSERT_EQ(cache.num_rows(), cases.size());
  for (std::uint64_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Eigen::VectorXf response = inverse.dense * jacobian.dense_row(i);
    std::vector<std::pair<std::uint64_t, float>> nonzeros;
    for (Eigen::Index k = 0; k < response.size(); ++k)
      if (response(k) != 0.0f) nonzeros.emplace_back(static_cast<std::uint64_t>(k), response(k));
    std::vector<std::pair<std::uint64_t, float>> stored;
    for (std::uint64_t k = cache.row_offsets[i]; k < cache.row_offsets[i + 1]; ++k)
      stored.emplace_back(cache.indices[k], cache.values[k]);
    EXPECT_EQ(stored, nonzeros);
    EXPECT_EQ(w[i], jacobian.dense_row(i).dot(response));
    // Each run: consecutive entries of the row on consecutive DOFs, the row's entries in order.
    std::vector<DofRun> runs;
    std::uint64_t next_entry = cache.row_offsets[i];
    for (std::uint64_t r = cache.run_offsets[i]; r < cache.run_offsets[i + 1]; ++r) {
      const auto& run = cache.runs[r];
      EXPECT_EQ(run.begin, next_entry);
      for (std::uint64_t k = run.begin; k < run.end; ++k) EXPECT_EQ(cache.indices[k], run.first_dof + (k - run.begin));
      next_entry = run.end;
      runs.emplace_back(run.first_dof, run.end - run.begin);
    }
    if (!runs.empty()) {
      EXPECT_EQ(next_entry, cache.row_offsets[i + 1]);
    }
    EXPECT_EQ(runs, cases[i].runs);
  }
  // The build that watches W floors forms the floored rows first and copies them in: the
  // same runs.
  std::vector<float> floors(cases.size(), 0.0f);
  floors[1] = floors[5] = 1e-6f;
  ImpulseResponseCache watched;
  ImpulseResponseCache floored;
  std::vector<float> watched_w(cases.size());
  ASSERT_FALSE(build_impulse_response_cache_to_immovable(inverse.view(), jacobian.view(), floors, watched_w, watched,
                                                         floored));
  EXPECT_EQ(watched.run_offsets, cache.run_offsets);
  ASSERT_EQ(watched.runs.size(), cache.runs.size());
  for (std::size_t r = 0; r < cache.runs.size(); ++r) {
    EXPECT_EQ(watched.runs[r].first_dof, cache.runs[r].first_dof);
    EXPECT_EQ(watched.runs[r].begin, cache.runs[r].begin);
    EXPECT_EQ(watched.runs[r].end, cache.runs[r].end);
  }
}

TEST(ImpulseResponseCache, NextRowCouplingsAreTheOffDiagonalOfW) {
  const ResponseFixtureInverse inverse;
  ResponseFixtureRows jacobian;
  jacobian.add({{0, 1.0f}, {7, 0.5f}});    // a free body and a tree
  jacobian.add({{7, 1.0f}, {13, -1.0f}});  // the tree again: coupled through its dense block
  jacobian.add({{3, 1.0f}});               // the free body, on a DOF the rows before miss
  jacobian.add({{3, 2.0f}, {20, 1.0f}});   // the same DOF, and a block the row before misses
  jacobian.add({{16, 1.0f}});              // the other half of that block: uncoupled
  ImpulseResponseCache cache;
  std::vector<float> w(5);
  build_impulse_response_cache(inverse.view(), jacobian.view(), w, cache);
  std::vector<float> coupling(5, 7.0f);
  next_row_couplings(jacobian.view(), cache, coupling);

  for (std::uint64_t i = 0; i + 1 < 5; ++i)
    EXPECT_EQ(coupling[i], jacobian.dense_row(i + 1).dot(inverse.dense * jacobian.dense_row(i))) << "row " << i;
  EXPECT_EQ(coupling[1], 0.0f);
  EXPECT_EQ(coupling[2], 0.5f);
  EXPECT_EQ(coupling[3], 0.0f);
  EXPECT_EQ(coupling[4], 7.0f);  // the last row's is left as it was
}

}  // namespace
