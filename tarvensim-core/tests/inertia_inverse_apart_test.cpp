/*
 * Checks that inverting a block-diagonal matrix into a separate buffer gives, bit for bit, what
 * the in-place inversion gives, and that the source matrix stays unchanged. Each case builds two
 * copies of the same blocks: one is overwritten by its inverse and serves as the reference, the
 * other is only read while a separate vector receives the result. The reported singular degree of
 * freedom must agree as well.
 */
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "same_bits.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"

namespace {

namespace common = tarvensim_core::algorithm::impulse_method::solver::common;
using island_fixtures::chain;
using island_fixtures::free_body_inertia;
using island_fixtures::kNone;
using tarven_utils::mem::object::ObjectPoolsCell;

/// A block-diagonal H over its own storage.
struct BlockDiagonal {
  explicit BlockDiagonal(const std::vector<Eigen::MatrixXf>& blocks) {
    // `offsets` counts rows and `elements` counts stored floats, each with a leading zero: blocks
    // of 3 and 2 rows give offsets 0, 3, 5 and elements 0, 9, 13.
    offsets.push_back(0);
    elements.push_back(0);
    for (const Eigen::MatrixXf& block : blocks) {
      values.insert(values.end(), block.data(), block.data() + block.size());
      offsets.push_back(offsets.back() + static_cast<std::uint64_t>(block.rows()));
      elements.push_back(values.size());
    }
    row_to_block.resize(offsets.back());
    algebra_sparse::diagonal::compute_row_to_block(offsets, row_to_block);
  }

  algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float> view() {
    // The view borrows the four vectors, so this object must outlive it, and writes through it
    // land in `values`.
    return {values, offsets, elements, row_to_block};
  }

  Eigen::MatrixXf as_column() const {
    return Eigen::Map<const Eigen::MatrixXf>(values.data(), static_cast<Eigen::Index>(values.size()), 1);
  }

  std::vector<float> values;
  std::vector<std::uint64_t> offsets;
  std::vector<std::uint64_t> elements;
  std::vector<std::uint64_t> row_to_block;
};

/// A chain of n links: B·Bᵀ + ½·I, B's entries from a fixed sequence in [−1, 1).
Eigen::MatrixXf regular_block(Eigen::Index n) {
  std::uint32_t state = 12345u;
  Eigen::MatrixXf b(n, n);
  for (Eigen::Index k = 0; k < b.size(); ++k) {
    // Unsigned arithmetic wraps modulo 2³², and the shift below keeps 24 bits, which a float holds
    // exactly, so the sequence is repeatable.
    state = state * 1664525u + 1013904223u;
    b(k) = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }
  Eigen::MatrixXf h = b * b.transpose();
  // B·Bᵀ alone is only positive semidefinite; the added half keeps the block well away from
  // singular.
  h.diagonal().array() += 0.5f;
  return h;
}

struct Case {
  std::string name;
  std::vector<Eigen::MatrixXf> blocks;
  // One list per block, with indices local to that block: in the star, rows 1 and 2 both have
  // parent 0, hence the zero between them.
  std::vector<std::vector<std::uint64_t>> parents;
  /// Whether block 0 (a free body) has its inverse gathered.
  bool gathered;
};

std::vector<Case> cases() {
  Eigen::MatrixXf star(3, 3);
  star << 4.0f, 1.0f, 0.5f, 1.0f, 3.0f, 0.0f, 0.5f, 0.0f, 2.0f;
  Eigen::MatrixXf indefinite(2, 2);
  // Eigenvalues 3 and −1, so a plain Cholesky factorisation fails on it.
  indefinite << 1.0f, 2.0f, 2.0f, 1.0f;
  // Rank one: in exact arithmetic the second pivot is 0.02 − 0.02²/0.02 = 0.
  const Eigen::MatrixXf coaxial = Eigen::MatrixXf::Constant(2, 2, 0.02f);
  return {
      {"a free body and a long chain", {free_body_inertia(), regular_block(27)}, {chain(6), chain(27)}, false},
      {"a star tree and a raised pivot", {star, coaxial}, {{kNone, 0, 0}, chain(2)}, false},
      {"the shifted factor", {indefinite, regular_block(9)}, {chain(2), chain(9)}, false},
      {"a gathered free body", {free_body_inertia(), regular_block(9)}, {chain(6), chain(9)}, true},
  };
}

TEST(InertiaInverseApart, GivesTheBitsOfTheInversionInPlaceAndLeavesHAlone) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> parents;
    for (const auto& p : c.parents) parents.insert(parents.end(), p.begin(), p.end());
    common::GatheredBlockInverse gathered{};
    std::copy_n(c.blocks[0].data(), gathered.source.size(), gathered.source.begin());
    // A marker, not a computed inverse: if one routine took it and the other inverted the block
    // itself, the bits would differ.
    gathered.inverse.fill(0.25f);
    const std::span<const common::GatheredBlockInverse> taken =
        c.gathered ? std::span(&gathered, 1) : std::span<const common::GatheredBlockInverse>();

    BlockDiagonal in_place(c.blocks);
    auto in_place_view = in_place.view();
    ObjectPoolsCell fresh;
    const common::SingularDof reference =
        common::invert_diag_inertia_matrix_taking(in_place_view, parents, fresh, taken, nullptr, false);

    BlockDiagonal source(c.blocks);
    // A copy by value, so it keeps the entries from before the calls.
    const Eigen::MatrixXf before = source.as_column();
    auto source_view = source.view();
    ObjectPoolsCell pools;
    // Twice on one thread's pools: the second inversion of a small block is its record's.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      // Refilled each round, so an entry left unwritten shows as 7 and cannot pass on the previous
      // round's result.
      std::vector<float> inverse(source.values.size(), 7.0f);
      EXPECT_EQ(common::invert_diag_inertia_matrix_apart(source_view, inverse, parents, pools, taken), reference);
      EXPECT_TRUE(same_bits(Eigen::Map<const Eigen::MatrixXf>(inverse.data(), in_place.as_column().rows(), 1),
                            in_place.as_column()));
      EXPECT_TRUE(same_bits(source.as_column(), before));
    }
  }
}

}  // namespace
