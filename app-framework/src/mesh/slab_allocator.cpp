/*
 * Hands out ranges of elements from slabs, each slab holding one layout, and takes them back; it
 * keeps only the bookkeeping and touches no buffer. Requests up to the large threshold share
 * slabs, and a bigger one gets a slab of its own. A slab's free map goes from first element to
 * length, sorted and without overlaps, which the search in take_from and the checks in free rely
 * on.
 */
#include "app_framework/mesh/slab_allocator.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::mesh {

std::uint32_t ElementLayout::element_size() const {
  switch (kind) {
    case Kind::Vertex: return vertex_layout.stride();
    case Kind::Index16: return 2;
    case Kind::Index32: return 4;
  }
  return 0;
}

std::optional<SlabSlice> SlabAllocator::take_from(SlabId id, Slab& slab, std::uint32_t count) {
  for (auto it = slab.free.begin(); it != slab.free.end(); ++it) {
    if (it->second < count) continue;
    // Copied out because the erase invalidates the iterator. With {0: 10} free, a request for 4
    // returns elements 0 to 3 and leaves {4: 6}.
    const auto [first, size] = *it;
    slab.free.erase(it);
    if (size > count) slab.free.emplace(first + count, size - count);
    return SlabSlice{id, first, count};
  }
  return std::nullopt;
}

SlabSlice SlabAllocator::allocate(const ElementLayout& layout, std::uint32_t count) {
  if (count == 0) tarven_utils::fault("A mesh allocation needs at least one element");
  const std::uint64_t size = layout.element_size();
  const bool large = size * count > settings_.large_threshold;
  if (!large)
    for (auto& [id, slab] : slabs_)
      if (!slab.large && slab.layout == layout)
        if (auto slice = take_from(id, slab, count)) return *slice;
  // A large slab fits its one allocation exactly. A shared slab holds as many whole elements as
  // slab_size allows, but never fewer than count, so the take_from below finds room.
  const std::uint32_t capacity =
      large ? count : static_cast<std::uint32_t>(std::max<std::uint64_t>(settings_.slab_size / size, count));
  const SlabId id = next_++;
  Slab& slab = slabs_.emplace(id, Slab{layout, capacity, large, {{0u, capacity}}}).first->second;
  new_slabs_.push_back(id);
  return *take_from(id, slab, count);
}

void SlabAllocator::free(const SlabSlice& slice) {
  auto found = slabs_.find(slice.slab);
  if (found == slabs_.end() || slice.count == 0 || slice.first + slice.count > found->second.capacity)
    tarven_utils::fault(fmt::format("Mesh slab {} has no allocation at {} of {} elements", slice.slab, slice.first,
                                    slice.count));
  Slab& slab = found->second;
  // The freed range must not overlap a free one.
  auto next = slab.free.lower_bound(slice.first);
  if ((next != slab.free.end() && next->first < slice.first + slice.count) ||
      (next != slab.free.begin() && std::prev(next)->first + std::prev(next)->second > slice.first))
    tarven_utils::fault(fmt::format("Mesh slab {} range at {} of {} elements is already free", slice.slab,
                                    slice.first, slice.count));
  // Merges with the free neighbours on both sides. With {0: 4, 10: 6} free, returning 4 to 9 first
  // grows to {4: 12}, then to {0: 16}.
  std::uint32_t first = slice.first, count = slice.count;
  if (next != slab.free.end() && next->first == first + count) {
    count += next->second;
    next = slab.free.erase(next);
  }
  if (next != slab.free.begin()) {
    auto before = std::prev(next);
    if (before->first + before->second == first) {
      first = before->first;
      count += before->second;
      slab.free.erase(before);
    }
  }
  slab.free.emplace(first, count);
  // Only large slabs are dropped once wholly free; shared ones stay for later requests.
  if (slab.large && count == slab.capacity) {
    slabs_.erase(found);
    freed_slabs_.push_back(slice.slab);
  }
}

const Slab* SlabAllocator::slab(SlabId id) const {
  auto found = slabs_.find(id);
  return found == slabs_.end() ? nullptr : &found->second;
}

}  // namespace app_framework::mesh
