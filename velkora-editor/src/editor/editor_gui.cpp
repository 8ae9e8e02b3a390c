/*
 * Draws the workspace in a region of its own while there is a single primary window, and rebuilds
 * it from the declared layout on request.
 */
#include <imgui.h>

#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/region_window.hpp"
#include "velkora_editor/window_chrome/window_chrome.hpp"

namespace velkora_editor::editor {

namespace ecs = app_framework::ecs;

void EditorGui::draw_viewer(app_framework::tiles::Rect area, ecs::World& world) {
  const std::optional<ecs::Entity> window = window_chrome::primary_window(world);
  if (!window) return;
  begin_region("##editor_workspace", area, ImVec2(0, 0), std::nullopt);
  if (workspace) workspace->draw(*window, world);
  // Closes the window begin_region opened, so it must run even when there is no workspace.
  ImGui::End();
}

std::expected<void, workspace::MaterializeLayoutError> EditorGui::reset_layout(ecs::World& world) {
  // Built before anything is replaced: on failure the current workspace, its entities and the
  // options resource stay as they were.
  std::expected<workspace::ViewerWorkspace, workspace::MaterializeLayoutError> rebuilt =
      workspace::ViewerWorkspace::from_layout(layout, world);
  if (!rebuilt) return std::unexpected(rebuilt.error());
  world.insert_resource(layout.options);
  std::optional<workspace::ViewerWorkspace> old = std::move(workspace);
  workspace = std::move(*rebuilt);
  if (old) old->despawn_entities(world);
  return {};
}

}  // namespace velkora_editor::editor
