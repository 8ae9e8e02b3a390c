/*
 * Records viewer commands in a list that main_gui later moves into the workspace, so nothing
 * changes at the time of the call.
 */
#include "velkora_editor/editor/viewer_commands.hpp"

namespace velkora_editor::editor {

namespace ws = workspace;

bool ViewerCommands::show_at(const ws::ViewerLayout& layout, ws::DockTarget target) {
  // A layout without a leaf is refused: false means that nothing was queued.
  if (!layout.leaf()) return false;
  commands.push_back({ws::ViewerCommand::ShowAt{std::move(target), layout}});
  return true;
}

void ViewerCommands::hide_views(ws::ViewTitleSelection selection) {
  commands.push_back({ws::ViewerCommand::Select{std::move(selection), ws::SelectionAction::Hide}});
}

void ViewerCommands::reveal_views(ws::ViewTitleSelection selection) {
  commands.push_back({ws::ViewerCommand::Select{std::move(selection), ws::SelectionAction::Reveal}});
}

}  // namespace velkora_editor::editor
