#pragma once

// Marks an entity whose material shows its hover, press and selection state; its own
// material is remembered when the marker is added.

#include "tarven_utils/type_name.hpp"

namespace render_toolkit::selection_highlight {

struct Highlightable {};

}  // namespace render_toolkit::selection_highlight

TARVEN_TYPE_NAME(render_toolkit::selection_highlight::Highlightable,
                 "render_toolkit::selection_highlight::Highlightable");
