#include "velkora_usd_scene/own_path_index.hpp"

#include <algorithm>
#include <bit>

namespace velkora_usd_scene {

OwnPathIndex::OwnPathIndex(std::size_t count) : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * count))) {}

std::size_t OwnPathIndex::start_of(std::string_view path) const {
  // splitmix64's finalizer over the start and the length.
  auto hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(path.data())) ^
              (static_cast<std::uint64_t>(path.size()) * 0x9e3779b97f4a7c15ull);
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ull;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::size_t>(hash ^ (hash >> 31)) & (slots_.size() - 1);
}

void OwnPathIndex::insert(const usd::Prim& prim) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = start_of(prim.path);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.prim && slot.data == prim.path.data() && slot.size == prim.path.size()) return;
    if (!slot.prim) {
      slot = {prim.path.data(), prim.path.size(), &prim};
      return;
    }
  }
}

const usd::Prim* OwnPathIndex::find(std::string_view path) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = start_of(path);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (!slot.prim) return nullptr;
    if (slot.data == path.data() && slot.size == path.size()) return slot.prim;
  }
}

}  // namespace velkora_usd_scene
