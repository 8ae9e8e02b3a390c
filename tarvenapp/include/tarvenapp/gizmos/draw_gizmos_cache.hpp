#pragma once

// The collider sets the broad-phase box overlay colours by, kept between frames so
// that their storage is reused.

#include <cstdint>
#include <unordered_set>

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::gizmos {

/// Application resource; both sets are emptied (capacity kept) and refilled for each
/// world whose collider boxes are drawn.
struct DrawGizmosCache {
  /// Colliders in at least one broad-phase pair of the world's last step.
  std::unordered_set<std::uint64_t> paired_colliders;
  /// Colliders paired with a collider that has no finite bound (a plane).
  std::unordered_set<std::uint64_t> plane_paired_colliders;
};

}  // namespace tarvenapp::gizmos

TARVEN_TYPE_NAME(tarvenapp::gizmos::DrawGizmosCache, "tarvenapp::gizmos::DrawGizmosCache");
