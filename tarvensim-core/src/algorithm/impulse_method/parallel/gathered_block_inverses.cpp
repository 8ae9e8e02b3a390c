/*
 * Copies diagonal inertia blocks of N rows out of a run of islands, inverts them together, and
 * hands each island a span of its own results. `gather` must run first: it filters islands and
 * blocks, adds joint damping to the copies, and builds the index that `of` reads. The spans point
 * into `blocks_`, so the next `gather` overwrites what they show.
 */
#include "tarvensim_core/algorithm/impulse_method/parallel/gathered_block_inverses.hpp"

#include <cstring>

#include "algorithm/impulse_method/parallel/island_backend.hpp"
#include "algorithm/impulse_method/parallel/island_view.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/side_by_side_block_inverses.hpp"

namespace tarvensim_core::algorithm::impulse_method {

namespace {

using solver::common::GatheredBlockInverse;
using solver::common::kGatheredBlockRows;

constexpr std::uint64_t N = kGatheredBlockRows;

/// Whether the island's solve inverts its blocks through `invert_diag_inertia_matrix` with
/// them as they are but for the joint damping, and its ranges lie within the arrays.
bool inverts_its_blocks(const IslandedDynamicSystem& system, const IslandPartition& p, const SolverParams& params) {
  const std::uint64_t rows = p.num_unilateral + p.num_equality;
  if (rows == 0 || params.solver_type == solver::common::SolverType::Newton) return false;
  // Damping forces add dt·c·JᵀJ to the blocks they act on, which the copies made in `gather` would
  // lack.
  if (!gauss_seidel_goes_dense(params.backend, rows) || p.num_damping_forces > 0) return false;
  // One offset more than there are groups, because `gather` reads `row_offsets[k + 1]` for the
  // last group too.
  return range_within(p.block_offset_start, p.num_massgroups + 1, system.block_row_offsets.size()) &&
         range_within(p.block_offset_start, p.num_massgroups + 1, system.block_element_offsets.size()) &&
         range_within(p.inertia_start, p.inertia_len, system.inertia_values.size()) &&
         range_within(p.dof_start, p.num_dofs, system.dof_parents.size()) &&
         (!p.has_joint_damping || range_within(p.dof_start, p.num_dofs, system.joint_damping.size()));
}

}  // namespace

void GatheredBlockInverses::gather(const IslandedDynamicSystem& system, std::uint64_t first, std::uint64_t end,
                                   const SolverParams& params) {
  reset();
  first_ = first;
  for (std::uint64_t island = first; island < end; ++island) {
    const IslandPartition& p = system.partitions[island];
    if (!inverts_its_blocks(system, p, params)) continue;
    const std::uint64_t* const row_offsets = system.block_row_offsets.data() + p.block_offset_start;
    const std::uint64_t* const element_offsets = system.block_element_offsets.data() + p.block_offset_start;
    for (std::uint64_t k = 0; k < p.num_massgroups; ++k) {
      const std::uint64_t row = row_offsets[k];
      // Offsets count from the island's own start, so they are checked against its lengths; with
      // the island's ranges already checked, the reads below stay inside the arrays.
      if (row_offsets[k + 1] != row + N || !range_within(row, N, p.num_dofs) ||
          !range_within(element_offsets[k], N * N, p.inertia_len))
        continue;
      if (!solver::common::is_gathered_chain(std::span(system.dof_parents).subspan(p.dof_start + row, N))) continue;
      GatheredBlockInverse& gathered = next_block();
      gathered.block = k;
      std::memcpy(gathered.source.data(), &system.inertia_values[p.inertia_start + element_offsets[k]],
                  sizeof(gathered.source));
      if (p.has_joint_damping) {
        const float* const d = &system.joint_damping[p.dof_start + row];
        for (std::uint64_t j = 0; j < N; ++j) {
          float& h = gathered.source[j * N + j];
          // The same function as in `apply_joint_damping`, applied to the copy only; the system's
          // inertia values stay undamped.
          h = solver::common::joint_damped_diagonal(h, d[j], params.dt);
        }
      }
      // Pushed once per `next_block`, so `islands_[i]` names the island of `blocks_[i]`, in
      // ascending order.
      islands_.push_back(island - first);
    }
  }
  // With `starts_` left empty, `of` returns an empty span for any island.
  if (count_ < 2) {
    reset();
    return;
  }
  const std::span<GatheredBlockInverse> blocks = std::span(blocks_).first(count_);
  inverted_.resize(count_);
  solver::common::invert_blocks_side_by_side(blocks, inverted_);
  // The blocks inverted so, in order; the others are left to their solves.
  std::uint64_t kept = 0;
  for (std::uint64_t i = 0; i < count_; ++i) {
    if (inverted_[i] == 0) continue;
    // Flags 1, 0, 1 move block 2 into slot 1 and leave `kept` at 2.
    if (kept != i) {
      blocks[kept] = blocks[i];
      islands_[kept] = islands_[i];
    }
    ++kept;
  }
  count_ = kept;
  islands_.resize(kept);
  starts_.assign(end - first + 1, 0);
  // Counts go one slot late, so the running sum yields starts: islands 0, 2, 2 of three give 0, 1,
  // 0, 2, then 0, 1, 1, 3, and island 1 is empty.
  for (const std::uint64_t island : islands_) ++starts_[island + 1];
  for (std::uint64_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
}

GatheredBlockInverse& GatheredBlockInverses::next_block() {
  // Growth may move the blocks, so a returned reference holds only until the next call.
  if (count_ == blocks_.size()) blocks_.emplace_back();
  return blocks_[count_++];
}

std::span<const GatheredBlockInverse> GatheredBlockInverses::of(std::uint64_t island) const {
  const std::uint64_t i = island - first_;
  // Below `first_` the unsigned subtraction wraps, hence the separate test.
  if (island < first_ || i + 1 >= starts_.size()) return {};
  return std::span(blocks_).subspan(starts_[i], starts_[i + 1] - starts_[i]);
}

void GatheredBlockInverses::reset() {
  // `blocks_` keeps its slots for reuse; only `count_` says how many are current.
  count_ = 0;
  islands_.clear();
  inverted_.clear();
  starts_.clear();
  first_ = 0;
}

}  // namespace tarvensim_core::algorithm::impulse_method
