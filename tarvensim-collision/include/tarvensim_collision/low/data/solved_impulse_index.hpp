#pragma once

// Where each contact's normal row lies among a world's solved impulses, found by hashing.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "tarvensim_collision/low/data/contact_set.hpp"

namespace tarvensim_collision::low::data {

/// The position of every key of local axis 0 (a contact's normal row, its first) in a
/// `SolvedImpulses` map, by the key's contact part (smaller collider, larger collider,
/// feature id), in an open-addressed table at most half full. A step's contacts come in
/// detection order, not in key order: a contact's first key is found here by a hash and
/// a probe or two, where a search of the map takes some ten comparisons that go either
/// way. Rebuilt for each map it serves; its storage is kept.
class SolvedImpulseIndex {
public:
  /// Indexes the keys of local axis 0 of `solved`.
  void build(const SolvedImpulses& solved);

  /// The position of `key` in `solved` (the map last built from, unchanged since) when
  /// its local axis is 0 and it is stored; `solved.size()` otherwise. Faults when a
  /// position it holds lies beyond `solved`. Inline: one lookup a contact.
  std::size_t find(const SolvedImpulses& solved, const SolvedImpulseKey& key) const {
    if (std::get<3>(key) != 0 || slots_.empty()) return solved.size();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask) {
      const std::uint32_t entry = slots_[slot];
      if (entry == 0) return solved.size();
      if (entry > solved.size()) beyond_the_map(entry - 1, solved.size());
      const auto& [stored, impulse] = *(solved.begin() + static_cast<std::ptrdiff_t>(entry - 1));
      if (std::get<0>(stored) == std::get<0>(key) && std::get<1>(stored) == std::get<1>(key) &&
          std::get<2>(stored) == std::get<2>(key)) {
        return entry - 1;
      }
    }
  }

private:
  /// Multiplicative hashing of the contact part, the slot from the product's top bits
  /// (its best mixed).
  std::size_t slot_of(const SolvedImpulseKey& key) const {
    std::uint64_t h = std::get<0>(key) * 0x9E3779B97F4A7C15ull + std::get<1>(key);
    h = h * 0xC2B2AE3D27D4EB4Full + std::get<2>(key);
    h *= 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h >> (64 - bits_));
  }

  [[noreturn]] static void beyond_the_map(std::size_t position, std::size_t size);

  /// Per slot: the key's position + 1, 0 for an empty slot.
  std::vector<std::uint32_t> slots_;
  /// The table's size is 2^bits.
  unsigned bits_ = 0;
};

}  // namespace tarvensim_collision::low::data
