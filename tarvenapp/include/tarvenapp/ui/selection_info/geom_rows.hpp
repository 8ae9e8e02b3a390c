#pragma once

// The selection panel's rows of a selected geometry, and the low-level colliders it
// became.

#include <cstdint>
#include <string>
#include <vector>

#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/model/collider/geometry_view.hpp"

namespace tarvenapp::ui::selection_info {

struct GeomRowTexts {
  std::string index;
  /// The name, or "None".
  std::string name;
  /// "Plane", "Sphere", "Capsule", "Cylinder", "Box", "Ellipsoid", "Mesh", "HField",
  /// "InfinitePlane" or "Sdf".
  std::string shape;
  /// "group: {32 binary digits}, \n collide_with: {32 binary digits}".
  std::string collision_mask;
};

GeomRowTexts geom_row_texts(const tarvensim_hl::model::collider::GeometryView& geom);

/// Four rows in the current two-column table: "Index", "Name", "Shape" (both wrapped)
/// and "CollisionMask".
void draw_geom_rows(const tarvensim_hl::model::collider::GeometryView& geom);

/// One low-level collider of a geometry.
struct ColliderEntry {
  const tarvensim_core::model::Model& model;
  const tarvensim_core::model::collider::Collider& collider;
  /// Its index in the physics scene's collider list.
  std::uint64_t index;
};

/// The colliders of the geometry's range, in index order (none for an empty range); a
/// range past the physics scene's colliders faults with "unreachable".
std::vector<ColliderEntry> collect_geom_colliders(const tarvensim_hl::model::collider::GeometryView& geom);

}  // namespace tarvenapp::ui::selection_info
