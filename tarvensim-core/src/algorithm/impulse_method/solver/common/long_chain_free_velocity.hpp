#pragma once

// The free velocity of a long chain, v_free = (H + dt·D)⁻¹·(H·w + dt·(f − c)), formed in
// double precision. Through the single-precision inverse, H·w is rounded by a unit of 2⁻²⁴
// of H's largest entries before H⁻¹ multiplies it, and for a block whose inversion fell
// back to `ShiftedDoubleLtl` (a chain too ill-conditioned for single precision) that
// rounding, times H⁻¹'s entries, outweighs w itself. So the blocks that may lose precision
// (those of at least `kRows` rows) are kept as they were before damping and before the
// inversion, and each one the inversion shifted has its free velocity formed again from
// them: H·w in double, solved with the same shifted factor. A block the island holds in
// double precision (`ImpulseDynamicSystem::inertia_in_double`) is formed from that instead
// (`free_velocity_of_long_blocks_in_double`).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/diagonal.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

class LongChainFreeVelocity {
public:
  /// Fewer rows seldom lose the factorisation's precision (see `kLongBlockRows`).
  static constexpr std::uint64_t kRows = kLongBlockRows;

  /// Ready for the next step, the blocks' storage kept (for the object pools).
  void reset() { kept_ = 0; }

  /// Keeps the long blocks of `system.inertia` as they are before damping, but for those held
  /// in double precision (`held_in_double`), which are formed from that and need no copy.
  void keep_undamped(const ImpulseDynamicSystem& system);
  /// Keeps the same blocks as they are before the inversion, damped.
  void keep_damped(const ImpulseDynamicSystem& system);

  /// v_free of each shifted block (first DOFs `shifted_blocks`) that was kept, from
  /// w = v + dt·x and r = dt·(f − c) of `system`.
  void refine(const ImpulseDynamicSystem& system, std::span<const std::uint64_t> shifted_blocks,
              std::span<float> v_free) const;

private:
  struct Block {
    std::uint64_t begin = 0;
    std::uint64_t size = 0;
    std::vector<float> undamped;  // column-major size × size
    std::vector<float> damped;
  };
  std::vector<Block> blocks_;  // the first kept_ are this step's
  std::size_t kept_ = 0;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
