#pragma once

// The collider members of `LowSceneModel`: `colliders` and `collider_local_aabbs`.

#include "low/model_properties.hpp"

namespace tarvensim_python::collider {

void add_collider_properties(low::LowSceneModelClass& cls);

}  // namespace tarvensim_python::collider
