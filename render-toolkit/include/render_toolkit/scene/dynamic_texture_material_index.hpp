#pragma once

// The standard materials that sample each dynamic texture, by texture name: the render
// service rewrites a dynamic texture and then reaches the materials to refresh.

#include <map>
#include <string>
#include <vector>

#include "app_framework/asset/handle.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene {

struct DynamicTextureMaterialIndex {
  std::map<std::string, std::vector<app_framework::asset::AssetId<app_framework::pbr::StandardMaterial>>> materials;
};

}  // namespace render_toolkit::scene

TARVEN_TYPE_NAME(render_toolkit::scene::DynamicTextureMaterialIndex,
                 "render_toolkit::scene::DynamicTextureMaterialIndex");
