/*
 * Draws one frame of the editor window: border, title bar, toolbar, then the viewer, with one area
 * rectangle passed through the last three in that order. A layout reset asked for by the toolbar
 * is carried out before the viewer is drawn.
 */
#include <imgui.h>

#include "app_framework/ecs/named_resource.hpp"
#include "tarven_log/log.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/window_chrome/window_chrome.hpp"

namespace velkora_editor::window_chrome {

namespace ecs = app_framework::ecs;

void show(ecs::World& world, editor::EditorGui& gui) {
  const style::EditorStyle& style = ecs::named_resource<style::EditorStyle>(world);
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // ImGui centres a stroke on its path, so about half the doubled thickness falls outside the
  // display and roughly one border width stays visible.
  ImGui::GetBackgroundDrawList()->AddRect(ImVec2(0, 0), size, ImGui::GetColorU32(ImGuiCol_ChildBg), 0, 0,
                                          2 * style.window_border_width);

  editor::Editor& editor = ecs::named_resource<editor::Editor>(world);
  // Emptied before anything is drawn, so events from an earlier frame do not mix with this
  // frame's.
  editor.inspector_events.clear();

  app_framework::tiles::Rect area{{0, 0}, {size.x, size.y}};
  gui.title_bar.draw(area, world, gui.document_label);
  // The scope only carries the request out as a flag; the reset itself runs after the registry
  // scope has ended. A failed reset is logged and the viewer is still drawn.
  const bool restore = ecs::named_resource_scope<toolbar::EditorToolbarRegistry>(
      world, [&](ecs::World& w, ecs::Mut<toolbar::EditorToolbarRegistry> registry) { return registry.read().draw(area, w); });
  if (restore)
    if (auto reset = gui.reset_layout(world); !reset)
      TARVEN_LOG_ERROR("velkora_editor::log", "failed to reset Viewer layout: {}", reset.error().message());
  gui.draw_viewer(area, world);
}

}  // namespace velkora_editor::window_chrome
