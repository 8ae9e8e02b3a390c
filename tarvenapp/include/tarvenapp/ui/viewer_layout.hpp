#pragma once

// The docked panel layouts of the viewer: a two-column frame around the 3-D viewport,
// the stand-alone viewer's layout and the panel group's default. Each leaf takes a fresh
// view id when the layout is built, in the order the leaves are listed.

#include <string>
#include <vector>

#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarvenapp::ui {

/// The layout flag that asks the editor to show the free camera in a Viewport after
/// each scene spawn.
inline constexpr velkora_editor::workspace::ViewerLayoutOptions SHOW_FREE_CAMERA_AFTER_SPAWN{1};

/// One view instance of kind `identity` titled `title`, with a fresh id and no options.
/// `identity` must outlive the program (a literal).
velkora_editor::workspace::ViewerLayout view_leaf(std::string title, const char* identity);

/// Left: the viewport above a tab group of `first` (left out when `first` is empty);
/// right: `second` stacked top to bottom (no right column when `second` is empty). The
/// viewport leaf is declared after both lists; the flag is clear.
velkora_editor::workspace::ViewerLayout build_viewer_layout(std::vector<velkora_editor::workspace::ViewerLayout> first,
                                                            std::vector<velkora_editor::workspace::ViewerLayout> second);

/// The stand-alone viewer's layout, flag set: the viewport over Log | Files on the left;
/// on the right Joint | Selection | Scene Hierarchy | Dof | Sensors | Contacts above
/// Actuator | Scenes | Gizmos | Simulation Flags | Statistics | Metrics.
velkora_editor::workspace::ViewerLayout interactive_viewer_layout();

/// The layout of a panel group given none, flag set: the viewport over Log on the left;
/// on the right Joint | Sensors, Actuator and Dof | Metrics stacked.
velkora_editor::workspace::ViewerLayout default_viewer_layout();

}  // namespace tarvenapp::ui
