#pragma once

// A free body's 6 × 6 inertia block inverted before its island's solve, beside the blocks of
// the other islands a thread solves: the inversions' chains of roots and divisions then
// overlap, a block to a lane, where one block after another each waits on its own chain.

#include <array>
#include <cstdint>
#include <span>

#include "algebra_sparse/factorization/elimination_tree.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The rows of a block inverted before its island's solve: a free joint's six.
inline constexpr std::uint64_t kGatheredBlockRows = 6;

/// Whether a block's parents make its rows one chain of kGatheredBlockRows, each row hanging
/// from the one before (a free joint's).
inline bool is_gathered_chain(std::span<const std::uint64_t> parents) {
  if (parents.size() != kGatheredBlockRows || parents[0] != algebra_sparse::factorization::elimination_tree::NO_PARENT)
    return false;
  for (std::uint64_t k = 1; k < kGatheredBlockRows; ++k)
    if (parents[k] != k - 1) return false;
  return true;
}

/// One block's inverse, formed from the block its island's solve would invert (H's block
/// with its joint damping, columns back to back). The solve takes the inverse only where its
/// own block has these bits and its rows form one chain: the inverse is then, bit for bit,
/// what its own inversion would give.
struct GatheredBlockInverse {
  /// The block's index among the island's blocks.
  std::uint64_t block;
  std::array<float, kGatheredBlockRows * kGatheredBlockRows> source;
  std::array<float, kGatheredBlockRows * kGatheredBlockRows> inverse;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
