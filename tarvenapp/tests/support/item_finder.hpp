#pragma once

// Finds an ImGui item of the test window ("Panel") by moving the pointer down one column
// of it until ImGui hovers the item's id: a frame a step, cheaper than a search of the
// whole window when the item's left edge is known.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "velkora_editor_testing/gui_app.hpp"
#include "velkora_editor_testing/hover_item.hpp"

namespace tarvenapp_test {

/// A point at `x` points from the window's left edge over which ImGui hovers the item
/// labelled `label` (hashed in the window's own id scope), searched in steps of 3 points
/// from the top; none when no point of that column hovers it.
inline std::optional<ImVec2> find_item(velkora_editor_testing::GuiApp& app, const char* label, float x) {
  const ImGuiWindow* window = velkora_editor_testing::find_window(app, "Panel");
  if (window == nullptr) return std::nullopt;
  const ImGuiID id = velkora_editor_testing::item_id(window->ID, label);
  const ImRect area = window->Rect();
  for (float y = area.Min.y + 1; y < area.Max.y; y += 3) {
    const ImVec2 at(area.Min.x + x, y);
    app.move_to(at);
    if (velkora_editor_testing::current_gui(app).HoveredId == id) return at;
  }
  return std::nullopt;
}

}  // namespace tarvenapp_test
