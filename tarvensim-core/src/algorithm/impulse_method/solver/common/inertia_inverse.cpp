#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <expected>
#include <limits>
#include <span>
#include <vector>

#include "algebra_sparse/factorization/ltl.hpp"
#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/common/least_pivot_share.hpp"
#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"
#include "algorithm/impulse_method/solver/common/small_block_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::DMatrixView;
using algebra_sparse::DMatrixViewMut;
using algebra_sparse::factorization::ltl::FlooredLtl;
using Factorization = std::expected<FlooredLtl<float>, algebra_sparse::factorization::ltl::FactorizationError>;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;

/// The scratch of one block's factorisation: d² values of the factor, then the d pivot
/// floors and the d pivot raises (zero where no pivot was raised).
struct BlockScratch {
  explicit BlockScratch(float* storage, Eigen::Index d)
      : factor(storage, d, d, Eigen::OuterStride<>(d)),
        floors(storage + d * d, static_cast<std::size_t>(d)),
        raises(storage + d * d + d, static_cast<std::size_t>(d)) {}

  static constexpr std::size_t size(std::size_t d) { return d * d + 2 * d; }

  DMatrixViewMut<float> factor;
  std::span<float> floors;
  std::span<float> raises;
};

/// Blocks of up to this many rows (a free body's six) take their scratch on the stack: a
/// round trip through the pools costs about what such a block's factorisation does.
constexpr std::size_t kStackScratchRows = 8;

/// f(scratch) on the scratch of a block of d rows, on the stack or taken from the pools.
template <class F>
decltype(auto) with_block_scratch(ObjectPoolsCell& pools, Eigen::Index d, F&& f) {
  if (static_cast<std::size_t>(d) <= kStackScratchRows) {
    std::array<float, BlockScratch::size(kStackScratchRows)> storage;
    BlockScratch scratch(storage.data(), d);
    return f(scratch);
  }
  auto storage = ObjectPools::take_storage<std::vector<float>>(pools, BlockScratch::size(static_cast<std::size_t>(d)));
  BlockScratch scratch(storage->data(), d);
  return f(scratch);
}

/// Copies `block` into the scratch and factorises it there as Lᵀ·L, each pivot raised to
/// at least `minimum_pivot` of its row (the floor of a singular block). Neither the
/// factorisation, its solve nor the inverse reads an entry off the elimination tree (the
/// inverse writes them before it reads them), so the block is copied whole rather than
/// along the tree, over a scratch taken as its last user left it: in one copy when its
/// columns lie back to back (a block of a block-diagonal store), else a column at a time.
/// A shape the factorisation refuses faults, so that the result always holds a factorisation.
/// Inline, and the result handed back as the factorisation formed it: the caller reads it
/// at once, so it is neither copied nor handed through a call.
[[gnu::always_inline]] inline Factorization factorize(DMatrixView<float> block, BlockScratch& scratch,
                                                      std::span<const std::uint64_t> block_parents) {
  const Eigen::Index d = block.rows();
  algebra_sparse::factorization::minimum_pivots(block, scratch.floors);
  std::fill(scratch.raises.begin(), scratch.raises.end(), 0.0f);
  if (block.outerStride() == d) {
    std::copy_n(block.data(), d * d, scratch.factor.data());
  } else {
    for (Eigen::Index c = 0; c < d; ++c) std::copy_n(block.col(c).data(), d, scratch.factor.col(c).data());
  }
  auto factorization = algebra_sparse::factorization::ltl::ltl_with_pivot_floor<float>(
      scratch.factor, block_parents, scratch.floors, scratch.raises);
  if (!factorization) tarven_utils::fault("LTL factorization failed: " + factorization.error().message());
  return factorization;
}

/// Whether single precision lost the block: a pivot raised from below −floor, or one not
/// raised that keeps less than `kLeastPivotShare` of its row's diagonal. A dependent row
/// (dependent joint axes, a DOF that moves no mass) keeps only rounding, well inside
/// ±floor, and its raise holds. Along a long chain the pivots shrink (like n⁻³ relative to
/// the diagonal, n links below) until the rounding of the entries eliminated into them (a few
/// units of 2⁻²⁴ of the diagonal) is all they hold, then below zero, and a raise there only
/// hands the error on to the row above, growing up the chain.
bool lost_precision(DMatrixView<float> block, const BlockScratch& scratch) {
  // The diagonal entries lie a column and a row apart.
  const float* const factor = scratch.factor.data();
  const auto factor_step = static_cast<std::size_t>(scratch.factor.outerStride()) + 1;
  const float* const diagonal = block.data();
  const auto step = static_cast<std::size_t>(block.outerStride()) + 1;
  for (std::size_t k = 0; k < scratch.raises.size(); ++k) {
    if (scratch.raises[k] > 2.0f * scratch.floors[k]) return true;
    const float l_kk = factor[k * factor_step];
    if (scratch.raises[k] == 0.0f && l_kk * l_kk < kLeastPivotShare * diagonal[k * step]) return true;
  }
  return false;
}

/// raises[k] ← the raise of each raised row of the block, when `raises` is not empty.
void report_raises(std::span<float> raises, const BlockScratch& scratch) {
  if (raises.empty()) return;
  for (std::size_t k = 0; k < scratch.raises.size(); ++k) {
    if (scratch.raises[k] != 0.0f) raises[k] = scratch.raises[k];
  }
}

std::span<const std::uint64_t> block_parents(std::span<const std::uint64_t> parents, std::uint64_t first,
                                             std::uint64_t end) {
  check_len_at_least(parents.size(), end);
  return parents.subspan(first, end - first);
}

/// The block's rows of `raises`, or none when it is empty.
std::span<float> block_raises(std::span<float> raises, std::uint64_t first, std::uint64_t end) {
  if (raises.empty()) return {};
  check_len_at_least(raises.size(), end);
  return raises.subspan(first, end - first);
}

/// No row: a block without a raised pivot, or no raised DOF found yet.
constexpr std::uint64_t kNoRow = std::numeric_limits<std::uint64_t>::max();

/// Keeps the first raised DOF found, as an index (kNoRow: none yet): `raised`, a row of the
/// block starting at `block_first` (kNoRow: none). An optional kept in memory is stored a
/// part at a time and loaded whole, which waits for the stores to reach the cache.
void note(std::uint64_t& first, std::uint64_t block_first, std::uint64_t raised) {
  if (first == kNoRow && raised != kNoRow) first = block_first + raised;
}

/// `row` as a raised DOF (kNoRow: none).
SingularDof raised_dof(std::uint64_t row) { return row == kNoRow ? SingularDof() : SingularDof(row); }

/// The block inverted in place: its first raised row as an index (kNoRow: none) and
/// whether it went through `ShiftedDoubleLtl`; `raises` as `invert_inertia_matrix2`'s.
/// With `record`, the record is begun before and kept after (see SmallBlockInverse).
SmallBlockInverse::Outcome invert_block_once(DMatrixViewMut<float> block, ObjectPoolsCell& pools,
                                             std::span<const std::uint64_t> block_parents, std::span<float> raises,
                                             SmallBlockInverse* record) {
  return with_block_scratch(pools, block.rows(), [&](BlockScratch& scratch) -> SmallBlockInverse::Outcome {
    const DMatrixView<float> source(block.data(), block.rows(), block.cols(),
                                    Eigen::OuterStride<>(block.outerStride()));
    if (record != nullptr) record->begin(source, block_parents);
    Factorization floored = factorize(source, scratch, block_parents);
    if (lost_precision(source, scratch)) {
      const ShiftedDoubleLtl shifted(source, block_parents, scratch.floors, pools);
      shifted.inverse_to(block, pools);
      if (!raises.empty()) std::copy(shifted.added().begin(), shifted.added().end(), raises.begin());
      const SmallBlockInverse::Outcome outcome{shifted.first_raised().value_or(kNoRow), true};
      if (record != nullptr) {
        // The raises as the caller's rows receive them, in single precision.
        std::array<float, SmallBlockInverse::kMaxRows> added{};
        std::copy(shifted.added().begin(), shifted.added().end(), added.begin());
        record->keep_result(source, std::span(added).first(shifted.added().size()), outcome);
      }
      return outcome;
    }
    report_raises(raises, scratch);
    std::move(floored->factorization).inverse_to(block);
    const SmallBlockInverse::Outcome outcome{floored->first_raised.value_or(kNoRow), false};
    if (record != nullptr) record->keep_result(source, scratch.raises, outcome);
    return outcome;
  });
}

/// `invert_inertia_matrix2`, its first raised row as an index (kNoRow: none): one word,
/// which the block's callback hands back whole. A small block equal, bit for bit, to the
/// last one this thread inverted takes that inversion's result.
std::uint64_t invert_block(DMatrixViewMut<float> block, ObjectPoolsCell& pools,
                           std::span<const std::uint64_t> block_parents, std::span<float> raises, bool* shifted_block) {
  SmallBlockInverse::Outcome outcome;
  if (static_cast<std::size_t>(block.rows()) <= SmallBlockInverse::kMaxRows) {
    auto record = ObjectPools::take<SmallBlockInverse>(pools);
    const DMatrixView<float> source(block.data(), block.rows(), block.cols(),
                                    Eigen::OuterStride<>(block.outerStride()));
    const bool looks = record->looks();
    if (looks && record->holds(source, block_parents)) {
      outcome = record->replay(block, raises);
    } else {
      record->missed();
      outcome = invert_block_once(block, pools, block_parents, raises, looks ? &*record : nullptr);
    }
  } else {
    outcome = invert_block_once(block, pools, block_parents, raises, nullptr);
  }
  if (outcome.shifted && shifted_block != nullptr) *shifted_block = true;
  return outcome.first_raised;
}

/// Whether `block` is the source of `gathered` (bit for bit, a chain of its rows), and if so
/// its inverse in its place: the inversion's own result, with no pivot raised.
bool takes_gathered(const GatheredBlockInverse& gathered, DMatrixViewMut<float> block,
                    std::span<const std::uint64_t> block_parents) {
  constexpr auto d = static_cast<Eigen::Index>(kGatheredBlockRows);
  if (block.rows() != d || block.outerStride() != d || !is_gathered_chain(block_parents)) return false;
  if (std::memcmp(block.data(), gathered.source.data(), sizeof(gathered.source)) != 0) return false;
  std::memcpy(block.data(), gathered.inverse.data(), sizeof(gathered.inverse));
  return true;
}

/// `invert_diag_inertia_matrix`; with `Gathered`, each block looked for in `gathered` first
/// (`invert_diag_inertia_matrix_taking`, the blocks counted until none is left).
template <bool Gathered>
[[gnu::always_inline]] inline SingularDof invert_blocks(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                          std::span<const std::uint64_t> parents, ObjectPoolsCell& pools, std::span<float> raises,
                          std::vector<std::uint64_t>* shifted_blocks, bool skip_long_blocks,
                          std::span<const GatheredBlockInverse> gathered) {
  std::uint64_t first = kNoRow;
  std::uint64_t index = 0;
  const GatheredBlockInverse* next = gathered.data();
  const GatheredBlockInverse* const gathered_end = next + gathered.size();
  H.for_each_block_mut([&](std::uint64_t begin, std::uint64_t end, DMatrixViewMut<float> block) {
    if constexpr (Gathered) {
      if (next != gathered_end && next->block == index++) {
        const GatheredBlockInverse& candidate = *next++;
        if (takes_gathered(candidate, block, block_parents(parents, begin, end))) return;
      }
    }
    if (skip_long_blocks && end - begin >= kLongBlockRows) return;
    bool shifted = false;
    note(first, begin,
         invert_block(block, pools, block_parents(parents, begin, end), block_raises(raises, begin, end), &shifted));
    if (shifted && shifted_blocks != nullptr) shifted_blocks->push_back(begin);
  });
  return raised_dof(first);
}

}  // namespace

std::optional<std::uint64_t> invert_inertia_matrix2(DMatrixViewMut<float> block, ObjectPoolsCell& pools,
                                                    std::span<const std::uint64_t> block_parents,
                                                    std::span<float> raises, bool* shifted_block) {
  return raised_dof(invert_block(block, pools, block_parents, raises, shifted_block));
}

SingularDof invert_diag_inertia_matrix(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                       std::span<const std::uint64_t> parents, ObjectPoolsCell& pools,
                                       std::span<float> raises, std::vector<std::uint64_t>* shifted_blocks,
                                       bool skip_long_blocks) {
  return invert_blocks<false>(H, parents, pools, raises, shifted_blocks, skip_long_blocks, {});
}

SingularDof invert_diag_inertia_matrix_taking(algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                              std::span<const std::uint64_t> parents, ObjectPoolsCell& pools,
                                              std::span<const GatheredBlockInverse> gathered,
                                              std::vector<std::uint64_t>* shifted_blocks, bool skip_long_blocks) {
  return invert_blocks<true>(H, parents, pools, {}, shifted_blocks, skip_long_blocks, gathered);
}

SingularDof solve_diag_inertia_matrix(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                                      std::span<const std::uint64_t> parents, std::span<float> x,
                                      ObjectPoolsCell& pools, bool skip_long_blocks) {
  check_len_at_least(x.size(), H.nrows());
  std::uint64_t first = kNoRow;
  H.as_view().for_each_block([&](std::uint64_t begin, std::uint64_t end, DMatrixView<float> block) {
    const auto d = end - begin;
    if (skip_long_blocks && d >= kLongBlockRows) return;
    with_block_scratch(pools, block.rows(), [&](BlockScratch& scratch) {
      const auto tree = block_parents(parents, begin, end);
      const Factorization floored = factorize(block, scratch, tree);
      if (lost_precision(block, scratch)) {
        const ShiftedDoubleLtl shifted(block, tree, scratch.floors, pools);
        shifted.solve_in_place(x.subspan(begin, d));
        note(first, begin, shifted.first_raised().value_or(kNoRow));
        return;
      }
      floored->factorization.solve_in_place(x.subspan(begin, d));
      note(first, begin, floored->first_raised.value_or(kNoRow));
    });
  });
  return raised_dof(first);
}

void add_pivot_raises(const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& H,
                      std::span<const float> raises) {
  check_len_at_least(raises.size(), H.nrows());
  H.for_each_block_mut([&](std::uint64_t begin, std::uint64_t end, DMatrixViewMut<float> block) {
    for (std::uint64_t k = begin; k < end; ++k) {
      const auto i = static_cast<Eigen::Index>(k - begin);
      block(i, i) += raises[k];
    }
  });
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
