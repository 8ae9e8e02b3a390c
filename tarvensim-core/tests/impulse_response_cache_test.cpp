#include <cstdint>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

namespace {

using tarvensim_core::algorithm::impulse_method::solver::sparse::build_impulse_response_cache;
using tarvensim_core::algorithm::impulse_method::solver::sparse::ImpulseResponseCache;
using tarvensim_core::algorithm::impulse_method::solver::sparse::kLongResponseRun;
using tarvensim_core::algorithm::impulse_method::solver::sparse::next_row_couplings;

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
