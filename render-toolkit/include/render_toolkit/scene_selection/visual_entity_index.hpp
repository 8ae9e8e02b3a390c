#pragma once

// Which visual geometry a spawned mesh shows: the scene (world) entity and the index of
// the geometry in that scene. Selection panels map a picked mesh back through it.

#include <cstddef>

#include "app_framework/ecs/entity.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene_selection {

struct VisualEntityIndex {
  app_framework::ecs::Entity scene;
  std::size_t geometry = 0;
  bool operator==(const VisualEntityIndex&) const = default;
};

}  // namespace render_toolkit::scene_selection

TARVEN_TYPE_NAME(render_toolkit::scene_selection::VisualEntityIndex,
                 "render_toolkit::scene_selection::VisualEntityIndex");
