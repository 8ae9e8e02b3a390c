#pragma once

// What the selection panel tells of a picked mesh entity: the entity, and the names of
// its material and mesh as the current scene's asset tables give them.

#include <string>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarvenapp/ui/selection_info/assets_info_map.hpp"

namespace tarvenapp::ui::selection_info {

/// "Entity: {entity}"; "Material: \"{name}\"" for a material handle (standard or extended
/// PBR) named in `names`, else "Material: {}" as written; "Mesh: \"{name}\"" likewise,
/// else "Mesh: {}".
std::vector<std::string> renderable_info_lines(const app_framework::ecs::World& world,
                                               app_framework::ecs::Entity entity, const AssetsInfoMap& names);

}  // namespace tarvenapp::ui::selection_info
