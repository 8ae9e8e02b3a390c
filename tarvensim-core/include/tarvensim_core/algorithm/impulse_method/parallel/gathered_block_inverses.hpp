#pragma once

// The free bodies' blocks of the islands one thread solves, inverted together before the
// first of those islands is solved (`invert_blocks_side_by_side`), for their solves to take.

#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/gathered_block_inverse.hpp"

namespace tarvensim_core::algorithm::impulse_method {

class GatheredBlockInverses {
public:
  /// Gathers and inverts the blocks of islands [first, end) that their solves invert as a
  /// chain of six rows: those of the islands the dense Gauss–Seidel backend takes with rows
  /// and without damping forces, each block with its joint damping as that solve adds it
  /// (H(k, k) + dt·(d_k·H(k, k))). An island whose ranges leave the system's arrays is
  /// left to its solve, which names the fault. Fewer than two such blocks are left too.
  void gather(const IslandedDynamicSystem& system, std::uint64_t first, std::uint64_t end,
              const SolverParams& params);

  /// The inverses of island `island`'s blocks, in block order: none unless it was gathered.
  std::span<const solver::common::GatheredBlockInverse> of(std::uint64_t island) const;

  /// Ready for the next gather, keeping the storage.
  void reset();

private:
  /// A place for the next block: the storage only grows, so that a block is written once, not
  /// first value-initialised as a vector's new element is.
  solver::common::GatheredBlockInverse& next_block();

  /// The first `count_` entries are this gather's blocks.
  std::vector<solver::common::GatheredBlockInverse> blocks_;
  std::uint64_t count_ = 0;
  /// Each block's island, less `first_`.
  std::vector<std::uint64_t> islands_;
  std::vector<std::uint8_t> inverted_;
  /// Island first_ + i's blocks start at starts_[i] and end at starts_[i + 1].
  std::vector<std::uint64_t> starts_;
  std::uint64_t first_ = 0;
};

}  // namespace tarvensim_core::algorithm::impulse_method
