// The sparse Gauss–Seidel backend's response cache: row i holds H⁻¹·J_iᵀ over the blocks
// J_i touches and W_i = J_i·H⁻¹·J_iᵀ. Its rows are formed a packet of entries at a time,
// bit for bit the entry-by-entry sums of the definition; a build that watches the W floors
// finds the first immovable row, and otherwise gives the same bits.

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

namespace {

using algebra_sparse::csm::CsrMatrixView;
using algebra_sparse::diagonal::DiagonalBlockMatrixView;
using tarvensim_core::algorithm::impulse_method::solver::sparse::build_impulse_response_cache;
using tarvensim_core::algorithm::impulse_method::solver::sparse::build_impulse_response_cache_to_immovable;
using tarvensim_core::algorithm::impulse_method::solver::sparse::ImpulseResponseCache;

/// A block-diagonal H⁻¹ stored symmetric (as every inversion writes it) and positive definite
/// (diagonally dominant), with blocks of 9 and 6 rows (a packet's tail in each), and rows of J
/// across one or both blocks.
struct Fixture {
  std::vector<std::uint64_t> block_rows{0, 9, 15};
  std::vector<std::uint64_t> block_elements{0, 81, 117};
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
    const std::vector<std::vector<std::uint64_t>> rows{{0, 2, 3, 8}, {3}, {1, 4, 9, 14}, {10, 11}, {0, 5, 6, 7, 12}};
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

}  // namespace
