#pragma once

// Where the workspace's tabs were drawn, worked out as the editor lays them out: each
// tab is its title with the tab spacing (12) on both sides, plus the close padding (4)
// and the 12-point close square when it may close, in a 28-high bar at the top of its
// container. Call with the GUI context current (text widths).

#include <imgui.h>

#include <map>

#include "app_framework/ecs/world.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"

namespace velkora_editor_testing {

inline std::map<app_framework::tiles::TileId, ImVec2> tab_centres(const velkora_editor::workspace::ViewerWorkspace& workspace,
                                                                  const app_framework::ecs::World& world) {
  namespace tiles = app_framework::tiles;
  std::map<tiles::TileId, ImVec2> centres;
  const velkora_editor::workspace::WorkspaceTiles& t = workspace.tree.tiles;
  for (const auto& [id, _] : t) {
    const tiles::Container* container = t.get_container(id);
    const std::optional<tiles::Rect> rect = t.rect(id);
    if (!container || !container->as_tabs() || !rect || !workspace.tree.is_active(id)) continue;
    float x = rect->min.x;
    for (const tiles::TileId child : container->children()) {
      if (!t.is_visible(child)) continue;
      const velkora_editor::workspace::ViewInstance* pane = t.get_pane(child);
      const bool closable = pane && !velkora_editor::workspace::is_last_viewport(t, workspace.state.bindings, world, child);
      const float width = ImGui::CalcTextSize(pane ? pane->title.c_str() : "Tabs").x + 24 + (closable ? 16 : 0);
      centres[child] = ImVec2(x + width / 2, rect->min.y + 14);
      x += width;
    }
  }
  return centres;
}

}  // namespace velkora_editor_testing
