#pragma once

// Finds where an ImGui item is by moving the pointer over a window until ImGui hovers the
// item's id, as a user's eye finds a button; ids are hashed as ImGui hashes them.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string_view>

#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "velkora_editor_testing/gui_app.hpp"

namespace velkora_editor_testing {

/// Makes the app's primary GUI context current; it.
inline ImGuiContext& current_gui(GuiApp& app) {
  namespace af = app_framework;
  const auto [context] = af::ecs::query<af::gui::GuiContext, af::ecs::With<af::gui::PrimaryGuiContext>>(app.app.world()).single();
  ImGui::SetCurrentContext(context.get());
  return *context.get();
}

/// The id of `label` in the ID scope `seed` (a window's id, or an id pushed in it).
inline ImGuiID item_id(ImGuiID seed, const char* label) { return ImHashStr(label, 0, seed); }
inline ImGuiID item_id(ImGuiID seed, int n) { return ImHashData(&n, sizeof n, seed); }

/// The window `name`, or the first whose name starts with it when `prefix` (child
/// windows are named "{parent}/{name}_{id}"); null when there is none.
inline ImGuiWindow* find_window(GuiApp& app, std::string_view name, bool prefix = false) {
  for (ImGuiWindow* window : current_gui(app).Windows) {
    const std::string_view window_name(window->Name);
    if (prefix ? window_name.starts_with(name) : window_name == name) return window;
  }
  return nullptr;
}

/// The id of the window `name`, 0 when there is none.
inline ImGuiID window_id(GuiApp& app, std::string_view name) {
  const ImGuiWindow* window = find_window(app, name);
  return window != nullptr ? window->ID : 0;
}

/// A point of `window` over which ImGui hovers item `id`, searched in a grid of 8 × 5
/// points over the window's whole rectangle (title bar too); none when the item is not
/// there.
inline std::optional<ImVec2> hover_item(GuiApp& app, const ImGuiWindow& window, ImGuiID id) {
  const ImRect area = window.Rect();
  for (float y = area.Min.y + 2; y < area.Max.y; y += 5) {
    for (float x = area.Min.x + 2; x < area.Max.x; x += 8) {
      app.move_to(ImVec2(x, y));
      if (current_gui(app).HoveredId == id) return ImVec2(x, y);
    }
  }
  return std::nullopt;
}

}  // namespace velkora_editor_testing
