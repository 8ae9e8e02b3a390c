#pragma once

// The selected flag of a selectable entity; entities without it are never selected.

#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene_selection {

struct ScenePickSelection {
  bool selected = false;
  bool operator==(const ScenePickSelection&) const = default;
};

}  // namespace render_toolkit::scene_selection

TARVEN_TYPE_NAME(render_toolkit::scene_selection::ScenePickSelection,
                 "render_toolkit::scene_selection::ScenePickSelection");
