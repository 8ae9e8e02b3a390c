#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "same_bits.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/parallel/gathered_block_inverses.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/side_by_side_block_inverses.hpp"

namespace {

namespace common = tarvensim_core::algorithm::impulse_method::solver::common;
using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::GatheredBlockInverses;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;

/// A regular free-body-like block: B·Bᵀ + diag(0.5, …), B's entries from a fixed sequence in
/// [−1, 1), its lower triangle mirrored.
Eigen::MatrixXf regular_block(std::uint32_t seed) {
  std::uint32_t state = seed;
  Eigen::MatrixXf b(6, 6);
  for (Eigen::Index k = 0; k < b.size(); ++k) {
    state = state * 1664525u + 1013904223u;
    b(k) = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }
  Eigen::MatrixXf h = b * b.transpose();
  h.diagonal().array() += 0.5f;
  for (Eigen::Index c = 0; c < 6; ++c)
    for (Eigen::Index r = c + 1; r < 6; ++r) h(c, r) = h(r, c);
  return h;
}

/// The 6 × 6 block whose columns lie back to back from `values`.
Eigen::MatrixXf as_matrix(const float* values) { return Eigen::Map<const Eigen::MatrixXf>(values, 6, 6); }

/// The block inverted alone (`invert_inertia_matrix2`), and whether that raised a pivot or
/// took the double-precision factor.
struct AloneInversion {
  Eigen::MatrixXf inverse;
  bool raised_or_shifted;
};

AloneInversion invert_alone(const Eigen::MatrixXf& block) {
  AloneInversion out{block, false};
  bool shifted = false;
  const std::optional<std::uint64_t> raised = common::invert_inertia_matrix2(
      algebra_sparse::DMatrixViewMut<float>(out.inverse.data(), 6, 6, Eigen::OuterStride<>(6)),
      tarven_utils::mem::MEM_POOL(), chain(6), {}, &shifted);
  out.raised_or_shifted = raised.has_value() || shifted;
  return out;
}

struct BlockCase {
  std::string name;
  Eigen::MatrixXf block;
  /// Whether the lanes invert it (else its solve does, by another path).
  bool inverted;
};

std::vector<BlockCase> block_cases() {
  std::vector<BlockCase> cases;
  for (std::uint32_t k = 0; k < 9; ++k) cases.push_back({"regular " + std::to_string(k), regular_block(k + 1), true});
  // Rows 4 and 5 alike: row 4's pivot is rounding only, raised to its floor.
  Eigen::MatrixXf dependent = free_body_inertia();
  dependent.row(4) = dependent.row(5);
  dependent.col(4) = dependent.col(5);
  // Row 4's pivot 1e-5 of its diagonal: above the floor, below single precision's share.
  Eigen::MatrixXf lost = Eigen::MatrixXf::Identity(6, 6);
  lost(4, 5) = lost(5, 4) = 0.999995f;
  Eigen::MatrixXf negative = regular_block(20);
  negative(0, 0) = -1.0f;
  Eigen::MatrixXf not_a_number = regular_block(21);
  not_a_number(3, 1) = not_a_number(1, 3) = std::numeric_limits<float>::quiet_NaN();
  cases.insert(cases.begin() + 3, {"dependent rows (a raised pivot)", dependent, false});
  cases.insert(cases.begin() + 6, {"a pivot single precision loses (the shifted factor)", lost, false});
  cases.insert(cases.begin() + 8, {"a negative diagonal entry", negative, false});
  cases.insert(cases.begin() + 10, {"a NaN entry", not_a_number, false});
  return cases;
}

TEST(SideBySideBlockInverses, EachLaneHasTheBitsOfItsBlocksInversionAlone) {
  // 13 blocks: one packet and a part of one, on either lane width.
  const std::vector<BlockCase> cases = block_cases();
  ASSERT_EQ(cases.size(), 13u);
  std::vector<common::GatheredBlockInverse> blocks(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) std::copy_n(cases[i].block.data(), 36, blocks[i].source.begin());
  std::vector<std::uint8_t> inverted(cases.size(), 2);
  common::invert_blocks_side_by_side(blocks, inverted);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const AloneInversion alone = invert_alone(cases[i].block);
    EXPECT_EQ(inverted[i] != 0, cases[i].inverted);
    if (inverted[i] == 0) continue;
    EXPECT_FALSE(alone.raised_or_shifted);
    EXPECT_TRUE(same_bits(as_matrix(blocks[i].inverse.data()), alone.inverse));
  }
  // The cases refused for a raise or the shifted factor are those the inversion alone takes so.
  EXPECT_TRUE(invert_alone(cases[3].block).raised_or_shifted);
  EXPECT_TRUE(invert_alone(cases[6].block).raised_or_shifted);
}

TEST(InertiaInverse, AGatheredInverseIsTakenOnlyForTheBlockItWasFormedFrom) {
  // Two free bodies' blocks; the gathered inverse of the first is marked (all 7s), so that
  // where it is taken shows.
  const Eigen::MatrixXf first = regular_block(3);
  const Eigen::MatrixXf second = regular_block(4);
  common::GatheredBlockInverse gathered{};
  gathered.block = 0;
  std::copy_n(first.data(), 36, gathered.source.begin());
  gathered.inverse.fill(7.0f);
  struct Case {
    std::string name;
    Eigen::MatrixXf block;
    std::vector<std::uint64_t> parents;
    bool taken;
  };
  Eigen::MatrixXf one_bit = first;
  one_bit(2, 1) = std::nextafter(one_bit(2, 1), 1.0f);
  const std::vector<std::uint64_t> star = {kNone, 0, 0, 0, 0, 0};
  const std::vector<Case> cases = {
      {"its own block", first, chain(6), true},
      {"a block one bit apart", one_bit, chain(6), false},
      {"its block on another tree", first, star, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> values(72);
    std::copy_n(c.block.data(), 36, values.begin());
    std::copy_n(second.data(), 36, values.begin() + 36);
    const std::vector<std::uint64_t> offsets = {0, 6, 12};
    const std::vector<std::uint64_t> elements = {0, 36, 72};
    std::vector<std::uint64_t> row_to_block(12);
    algebra_sparse::diagonal::compute_row_to_block(offsets, row_to_block);
    algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float> H{values, offsets, elements, row_to_block};
    std::vector<std::uint64_t> parents = c.parents;
    const std::vector<std::uint64_t> second_parents = chain(6);
    parents.insert(parents.end(), second_parents.begin(), second_parents.end());
    common::invert_diag_inertia_matrix_taking(H, parents, tarven_utils::mem::MEM_POOL(), std::span(&gathered, 1),
                                              nullptr, false);
    EXPECT_EQ(as_matrix(values.data()) == Eigen::MatrixXf::Constant(6, 6, 7.0f), c.taken);
    // The block with no gathered inverse is inverted as always.
    EXPECT_TRUE(same_bits(as_matrix(values.data() + 36), invert_alone(second).inverse));
  }
}

/// Nine islands of free bodies with contact-like rows: one or two bodies each, some with
/// joint damping, one body on a star tree (not a chain), one with dependent rows (a raised
/// pivot), every velocity and force from a fixed sequence.
HandBuiltWorld free_body_islands() {
  HandBuiltWorld world;
  std::uint32_t state = 777;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  };
  Eigen::MatrixXf dependent = free_body_inertia();
  dependent.row(4) = dependent.row(5);
  dependent.col(4) = dependent.col(5);
  for (std::uint32_t i = 0; i < 9; ++i) {
    std::vector<Eigen::MatrixXf> blocks = {i == 5 ? dependent : regular_block(100 + i)};
    if (i % 3 == 1) blocks.push_back(regular_block(200 + i));
    std::vector<std::vector<std::uint64_t>> parents(blocks.size(), chain(6));
    if (i == 7) parents[0] = {kNone, 0, 0, 0, 0, 0};
    const std::uint64_t first = world.add_island(blocks, i % 2 == 0, parents);
    const std::uint64_t dofs = 6 * blocks.size();
    for (std::uint64_t k = 0; k < dofs; ++k) {
      world.v[first + k] = next();
      world.c[first + k] = 5.0f * next();
      world.d[first + k] = 0.5f + 0.5f * next();
    }
    for (std::uint64_t r = 0; r < 4 + i % 3; ++r) {
      const std::uint64_t a = first + (r * 5) % dofs;
      const std::uint64_t b = first + (r * 5 + 3) % dofs;
      world.uni.add({{std::min(a, b), next()}, {std::max(a, b), next()}},
                    UniParams{.compliance = 0.01f, .bias = next(), .lower = 0.0f});
    }
  }
  return world;
}

TEST(GatheredBlockInverses, IslandsSolvedTogetherGiveTheBitsOfEachIslandSolvedAlone) {
  const HandBuiltWorld world = free_body_islands();
  SolverParams params;
  params.max_iterations = 30;
  params.tolerance = 1e-9f;
  params.dt = 0.01f;
  params.backend = SolverBackend::Dense;
  IslandedDynamicSystem together;
  world.build(together);
  // Every block of a chain inverted so is gathered: all but the star tree's and the dependent one.
  GatheredBlockInverses gathered;
  gathered.gather(together, 0, together.partitions.size(), params);
  for (std::uint64_t i = 0; i < 9; ++i)
    EXPECT_EQ(gathered.of(i).size(), (i % 3 == 1 ? 2u : 1u) - (i == 5 || i == 7 ? 1u : 0u)) << "island " << i;
  together.solve(params, nullptr);
  std::uint64_t first = 0;
  for (std::size_t i = 0; i < world.islands.size(); ++i) {
    SCOPED_TRACE("island " + std::to_string(i));
    HandBuiltWorld alone_world;
    const HandBuiltWorld::Island& island = world.islands[i];
    const std::uint64_t dofs = 6 * island.blocks.size();
    alone_world.add_island(island.blocks, island.has_joint_damping, island.parents);
    for (std::uint64_t k = 0; k < dofs; ++k) {
      alone_world.v[k] = world.v[first + k];
      alone_world.c[k] = world.c[first + k];
      alone_world.d[k] = world.d[first + k];
    }
    for (std::uint64_t r = 0; r < world.uni.rows(); ++r) {
      const std::uint64_t begin = world.uni.row_offsets[r];
      const std::uint64_t end = world.uni.row_offsets[r + 1];
      if (world.uni.col_indices[begin] < first || world.uni.col_indices[begin] >= first + dofs) continue;
      std::vector<std::pair<std::uint64_t, float>> entries;
      for (std::uint64_t e = begin; e < end; ++e)
        entries.emplace_back(world.uni.col_indices[e] - first, world.uni.values[e]);
      alone_world.uni.add(entries, world.uni.params[r]);
    }
    IslandedDynamicSystem alone;
    alone_world.build(alone);
    alone.solve(params, nullptr);
    for (std::uint64_t k = 0; k < dofs; ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(alone.v[k]), std::bit_cast<std::uint32_t>(together.v[first + k]))
          << "dof " << k;
    first += dofs;
  }
}

}  // namespace
