/*
 * Copies each long block of H twice, once before damping and once after, and solves again in
 * double precision for the free velocity of those whose inversion was shifted. A step calls
 * `keep_undamped`, then `keep_damped`, then `refine`, which takes its matrices from the copies and
 * only its vectors from the system. The copies sit in `blocks_` in block order, and both passes
 * must meet the same long blocks in that order for the two halves of an entry to match.
 */
#include "algorithm/impulse_method/solver/common/long_chain_free_velocity.hpp"

#include <algorithm>
#include <cstddef>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "algorithm/impulse_method/solver/common/long_block_in_double.hpp"
#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

/// The block's values, column-major.
void copy_block(const algebra_sparse::DMatrixViewMut<float>& block, std::vector<float>& values) {
  const Eigen::Index d = block.rows();
  values.resize(static_cast<std::size_t>(d * d));
  for (Eigen::Index c = 0; c < d; ++c) std::copy_n(block.col(c).data(), d, values.data() + c * d);
}

algebra_sparse::DMatrixView<float> view_of(const std::vector<float>& values, std::uint64_t d) {
  const auto n = static_cast<Eigen::Index>(d);
  return {values.data(), n, n, Eigen::OuterStride<>(n)};
}

}  // namespace

void LongChainFreeVelocity::keep_undamped(const ImpulseDynamicSystem& system) {
  kept_ = 0;
  system.inertia.for_each_block_mut([&](std::uint64_t begin, std::uint64_t end,
                                        algebra_sparse::DMatrixViewMut<float> block) {
    if (end - begin < kRows || held_in_double(system, end - begin)) return;
    // Entries past `kept_` stay allocated from earlier steps, so one is added only when a step has
    // more long blocks than any before it: after a step with three, a step with two refills
    // entries 0 and 1 and leaves entry 2 alone.
    if (kept_ == blocks_.size()) blocks_.emplace_back();
    Block& kept = blocks_[kept_++];
    kept.begin = begin;
    kept.size = end - begin;
    copy_block(block, kept.undamped);
  });
}

void LongChainFreeVelocity::keep_damped(const ImpulseDynamicSystem& system) {
  std::size_t next = 0;
  system.inertia.for_each_block_mut([&](std::uint64_t begin, std::uint64_t end,
                                        algebra_sparse::DMatrixViewMut<float> block) {
    if (end - begin < kRows || held_in_double(system, end - begin)) return;
    // Both passes skip blocks by the same test, so the block met here must be the next one kept; a
    // surplus block or another first DOF stops here, before damped values join a different block's
    // undamped ones.
    if (next == kept_ || blocks_[next].begin != begin) tarven_utils::fault("long blocks kept out of step");
    copy_block(block, blocks_[next++].damped);
  });
}

void LongChainFreeVelocity::refine(const ImpulseDynamicSystem& system, std::span<const std::uint64_t> shifted_blocks,
                                   std::span<float> v_free) const {
  const float dt = system.dt;
  for (std::size_t b = 0; b < kept_; ++b) {
    const Block& block = blocks_[b];
    // `shifted_blocks` lists first DOFs, not positions in `blocks_`; a block not listed keeps the
    // `v_free` it already has.
    if (std::find(shifted_blocks.begin(), shifted_blocks.end(), block.begin) == shifted_blocks.end()) continue;
    const std::uint64_t d = block.size;
    const std::uint64_t end = block.begin + d;
    if (system.parents.size() < end || system.v.size() < end || system.explicit_acceleration.size() < end ||
        system.explicit_force.size() < end || system.bias_force.size() < end || v_free.size() < end) {
      tarven_utils::fault("long-chain free velocity needs one entry a DOF");
    }
    const std::span<const std::uint64_t> parents(system.parents);
    // The inversion's factor again: the same damped block and floors give the same shift.
    const auto damped = view_of(block.damped, d);
    std::vector<float> floors(d);
    algebra_sparse::factorization::minimum_pivots(damped, floors);
    const ShiftedDoubleLtl factor(damped, parents.subspan(block.begin, d), floors, system.object_pools());
    // H·w + r in double, H as it was before damping.
    std::vector<double> rhs(d);
    for (std::uint64_t i = 0; i < d; ++i) {
      const std::uint64_t k = block.begin + i;
      rhs[i] = dt * (system.explicit_force[k] - system.bias_force[k]);
    }
    // The undamped H multiplies w, as damping enters only through the factor. Columns are added in
    // turn: H = [2 1; 1 3] with w = (1, 2) adds (2, 1), then (2, 6), so `rhs` grows by (4, 7).
    for (std::uint64_t c = 0; c < d; ++c) {
      const std::uint64_t k = block.begin + c;
      const double wc = system.v[k] + dt * system.explicit_acceleration[k];
      const float* column = block.undamped.data() + c * d;
      for (std::uint64_t i = 0; i < d; ++i) rhs[i] += static_cast<double>(column[i]) * wc;
    }
    factor.solve_in_place(std::span<double>(rhs));
    for (std::uint64_t i = 0; i < d; ++i) v_free[block.begin + i] = static_cast<float>(rhs[i]);
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
