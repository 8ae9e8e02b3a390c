#pragma once

// The mesh array a decomposition returns: ownership, shape checks and conversion into
// owned convex parts.

#include <expected>
#include <utility>
#include <vector>

#include "coacd/coacd.h"
#include "tarvensim_coacd/convex_mesh_part.hpp"
#include "tarvensim_coacd/error.hpp"

namespace tarvensim_coacd {

using MeshArrayFree = void (*)(CoACD_MeshArray);

/// Frees its array with the given function when destroyed (the native library's
/// CoACD_freeMeshArray for arrays it returned).
class OwnedMeshArray {
public:
  OwnedMeshArray(CoACD_MeshArray array, MeshArrayFree free) : array_(array), free_(free) {}
  OwnedMeshArray(OwnedMeshArray&& other) noexcept
      : array_(std::exchange(other.array_, CoACD_MeshArray{nullptr, 0})), free_(std::exchange(other.free_, nullptr)) {}
  OwnedMeshArray& operator=(OwnedMeshArray&& other) noexcept {
    std::swap(array_, other.array_);
    std::swap(free_, other.free_);
    return *this;
  }
  OwnedMeshArray(const OwnedMeshArray&) = delete;
  OwnedMeshArray& operator=(const OwnedMeshArray&) = delete;
  ~OwnedMeshArray() {
    if (free_ != nullptr) free_(array_);
  }

  const CoACD_MeshArray& get() const { return array_; }

private:
  CoACD_MeshArray array_;
  MeshArrayFree free_;
};

/// Null pointers with positive counts and counts that cannot be tripled without
/// overflow: "meshes_count > 0 but meshes_ptr is null", then per mesh k "mesh {k} has
/// vertices_count > 0 but vertices_ptr is null", the same for triangles, and
/// "vertices_count is too large to form a flat slice" / "triangles_count ...".
std::expected<void, CoACDError> check_mesh_array(const CoACD_MeshArray& array);

/// The parts of a checked array, in order. A negative index fails with "CoACD returned
/// negative index {}", an index not below the part's vertex count with "CoACD
/// returned triangle index {} out of bounds for {} vertices".
std::expected<std::vector<ConvexMeshPart>, CoACDError> convert_mesh_array(const CoACD_MeshArray& array);

}  // namespace tarvensim_coacd
