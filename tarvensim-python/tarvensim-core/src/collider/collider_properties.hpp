#pragma once

// The collider members of `LowSceneModel`.

#include "low/model_properties.hpp"

namespace tarvensim_python::collider {

/// `colliders` and `collider_local_aabbs`.
void add_collider_properties(low::LowSceneModelClass& cls);
/// `convex_hulls`: the runtime convex hulls, by hull id.
void add_convex_hulls_property(low::LowSceneModelClass& cls);
/// `get_collider_indices` and `pairs_to_ignore`.
void add_collider_lookups(low::LowSceneModelClass& cls);

}  // namespace tarvensim_python::collider
