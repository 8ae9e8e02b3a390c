#pragma once

// Commands for the live workspace queued by any system, view or toolbar item; main_gui
// hands them over once a frame (those queued while it draws wait for the next frame).

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/workspace/viewer_command.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace velkora_editor::editor {

struct ViewerCommands {
  /// Queues ShowAt for a view leaf; false, queueing nothing, for any other node.
  bool show_at(const workspace::ViewerLayout& layout, workspace::DockTarget target);
  void hide_views(workspace::ViewTitleSelection selection);
  void reveal_views(workspace::ViewTitleSelection selection);

  std::vector<workspace::ViewerCommand> commands;
};

}  // namespace velkora_editor::editor

TARVEN_TYPE_NAME(velkora_editor::editor::ViewerCommands, "velkora_editor::editor::ViewerCommands");
