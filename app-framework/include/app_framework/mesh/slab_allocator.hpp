#pragma once

// Where meshes live in GPU buffers: vertex data in slabs per vertex layout, index data
// in slabs per index size. A general slab holds many meshes of one element kind; an
// allocation larger than `large_threshold` bytes gets a slab of its own, freed with it.
// Space is counted in elements (vertices or indices) and found first-fit; freed ranges
// merge with their free neighbours.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app_framework/mesh/mesh.hpp"

namespace app_framework::mesh {

/// What a slab holds: vertices of one layout, or 16- or 32-bit indices.
struct ElementLayout {
  enum class Kind { Vertex, Index16, Index32 };
  Kind kind = Kind::Vertex;
  MeshVertexLayoutKey vertex_layout;  ///< for Vertex
  std::uint32_t element_size() const;
  auto operator<=>(const ElementLayout&) const = default;
};

struct MeshAllocatorSettings {
  std::uint64_t slab_size = 4u << 20;        ///< bytes of a general slab
  std::uint64_t large_threshold = 1u << 20;  ///< bytes above which a mesh gets its own slab
};

using SlabId = std::uint32_t;

/// A range of elements in a slab.
struct SlabSlice {
  SlabId slab = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool operator==(const SlabSlice&) const = default;
};

struct Slab {
  ElementLayout layout;
  std::uint32_t capacity = 0;  ///< elements
  bool large = false;
  std::map<std::uint32_t, std::uint32_t> free;  ///< first → count
};

class SlabAllocator {
public:
  explicit SlabAllocator(MeshAllocatorSettings settings = {}) : settings_(settings) {}

  /// `count` elements (at least one) of `layout`; makes a slab when none has room.
  SlabSlice allocate(const ElementLayout& layout, std::uint32_t count);
  /// Gives the range back; a large slab goes with it. Faults on a range not allocated.
  void free(const SlabSlice& slice);

  const Slab* slab(SlabId id) const;
  /// Slabs made since the last call (their buffers are to be created).
  std::vector<SlabId> take_new_slabs() { return std::exchange(new_slabs_, {}); }
  /// Slabs gone since the last call (their buffers are to be dropped).
  std::vector<SlabId> take_freed_slabs() { return std::exchange(freed_slabs_, {}); }
  std::size_t slab_count() const { return slabs_.size(); }

private:
  std::optional<SlabSlice> take_from(SlabId id, Slab& slab, std::uint32_t count);
  MeshAllocatorSettings settings_;
  std::map<SlabId, Slab> slabs_;
  SlabId next_ = 0;
  std::vector<SlabId> new_slabs_, freed_slabs_;
};

}  // namespace app_framework::mesh
