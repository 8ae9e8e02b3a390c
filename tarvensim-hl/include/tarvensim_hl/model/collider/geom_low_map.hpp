#pragma once

// Where a user geometry ended up in the low-level scene.

#include <cstdint>

namespace tarvensim_hl::model::collider {

struct GeomLowMap {
  std::uint64_t first_collider = 0;
  std::uint64_t collider_count = 0;
  /// Index of the geometry's own entry in `PhysMaterials`.
  std::uint64_t material_index = 0;
};

}  // namespace tarvensim_hl::model::collider
