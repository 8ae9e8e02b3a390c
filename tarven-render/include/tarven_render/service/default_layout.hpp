#pragma once

// The window layout of a service whose options bring none: on the left the "Scenes"
// and "Gizmos" views as tabs, on the right the viewport.

#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarven_render::service {

inline constexpr const char* kScenesIdentity = "tarven::scenes";
inline constexpr const char* kGizmosIdentity = "tarven-render::gizmos";

/// The two left views start visible only with `left_panel_vis`; each gets a fresh view id.
velkora_editor::workspace::ViewerLayout default_layout(bool left_panel_vis);

}  // namespace tarven_render::service
