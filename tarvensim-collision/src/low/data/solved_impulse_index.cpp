#include "tarvensim_collision/low/data/solved_impulse_index.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_collision::low::data {

namespace {

/// The table's least size, 2^4 slots.
constexpr unsigned kLeastBits = 4;

bool normal_row(const SolvedImpulseKey& key) { return std::get<3>(key) == 0; }

}  // namespace

void SolvedImpulseIndex::build(const SolvedImpulses& solved) {
  // A map with positions beyond the slots' 32 bits is not indexed: every lookup then
  // finds nothing, and the caller searches the map.
  if (solved.size() >= std::numeric_limits<std::uint32_t>::max()) {
    slots_.clear();
    return;
  }
  std::size_t keys = 0;
  for (const auto& [key, impulse] : solved) keys += normal_row(key);
  // More than twice the keys' slots: a probe sequence ends at an empty slot within a
  // few steps.
  bits_ = std::max<unsigned>(kLeastBits, std::bit_width(2 * keys));
  slots_.assign(std::size_t{1} << bits_, 0);
  const std::size_t mask = slots_.size() - 1;
  std::uint32_t position = 0;
  for (const auto& [key, impulse] : solved) {
    ++position;
    if (!normal_row(key)) continue;
    std::size_t slot = slot_of(key);
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = position;
  }
}

void SolvedImpulseIndex::beyond_the_map(std::size_t position, std::size_t size) {
  tarven_utils::fault(fmt::format("solved impulse index position {} beyond the map ({})", position, size));
}

}  // namespace tarvensim_collision::low::data
