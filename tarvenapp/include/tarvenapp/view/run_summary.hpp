#pragma once

// What a counted run of the viewer ends with, for comparing runs: each simulated world's
// step count and a hash of its joint positions.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::view {

/// FNV-1a (64 bits) of the values' bytes in memory order: equal for bit-identical values.
std::uint64_t state_hash(std::span<const float> values);

/// One line per world: "world {index}: {steps} steps, dof_pos hash {16 hex digits}", the
/// steps those taken since the world was made or reset.
std::vector<std::string> run_summary(const tarvensim::TarvenSim& sim);

}  // namespace tarvenapp::view
