#pragma once

#include <cstdint>
#include <vector>

#include "phys_geom/aabb3.hpp"

namespace tarvensim_core::model {
class Model;
}

namespace tarvensim_core::model::collider {

/// The box of one collider's shape in the shape's own frame (its local pose is not
/// applied). An infinite plane has no box: `infinite` is set and the box is zero.
struct ColliderLocalBound {
  std::uint64_t index;
  phys_geom::aabb3::Aabb3 bound;
  bool infinite;
};

/// The shape-frame bound of every collider of the model's scene, in collider order,
/// with the size and asset-index checks of `Collider::compute_local_bound`.
std::vector<ColliderLocalBound> local_bounds_of_colliders(const Model& model);

}  // namespace tarvensim_core::model::collider
