/*
 * Tells whether a material needs normal mapping by scanning its layers for a normal or
 * detail-normal role; no layers means false.
 */
#include "velkora_scene_descriptor/visuals/material.hpp"

#include <algorithm>

namespace velkora_scene_descriptor::visuals {

bool Material::use_normal_map() const {
  return std::ranges::any_of(layers, [](const Layer& layer) {
    return layer.role == MaterialRole::Normal || layer.role == MaterialRole::DetailNormal;
  });
}

}  // namespace velkora_scene_descriptor::visuals
