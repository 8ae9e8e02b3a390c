#pragma once

// Free bodies' 6 × 6 inertia blocks factorised and inverted side by side, a block to a lane of
// a packet: one block's LᵀL factor and inverse is a chain of square roots and divisions, each
// waiting on the one before, where W blocks' chains run in the time of one.

#include <cstdint>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/common/gathered_block_inverse.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// blocks[i].inverse ← blocks[i].source⁻¹ for every block, eight at a time on AVX2's lanes
/// (`tarven_utils::has_wide_vectors`), else four, each lane's arithmetic that of
/// `invert_inertia_matrix2` on the block as a chain of six rows: the pivot floors, LᵀL from the
/// last row up, X = L⁻¹ and X·Xᵀ, the same operations in the same order, to the same bits.
/// inverted[i] ← whether block i was inverted so: not where that inversion takes another path
/// (a diagonal entry not above zero, whose floor comes from the block's scale; a pivot below
/// its floor or NaN, which it raises or carries; a pivot that keeps less than
/// `kLeastPivotShare` of its diagonal, which goes to double precision), blocks[i].inverse then
/// of no use. `inverted` has one entry per block.
void invert_blocks_side_by_side(std::span<GatheredBlockInverse> blocks, std::span<std::uint8_t> inverted);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
