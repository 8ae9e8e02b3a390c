#pragma once

// An editor view drawn each frame into the ImGui test app's panel, with the text the
// view drew in the last frame (ImGui's log, which a top-level window drawn meanwhile
// ends), and the search for an item by its id along the panel.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "velkora_editor_testing/gui_app.hpp"
#include "tarvenapp_testing/gui_text_log.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp_test {

using namespace tarvenapp_testing;

template <class V>
struct ViewGui {
  explicit ViewGui(const std::function<void(app_framework::app::App&)>& configure) : gui(configure) {
    *gui.panel = [shown = shown](app_framework::ecs::World& world) {
      // Depth 0: logging must not open collapsed nodes.
      log_drawn_text_into(*shown, 0);
      velkora_editor::view::ViewDrawContext ctx{velkora_editor::view::ViewIdentity(V::identity),
                                                velkora_editor::view::ViewId::next(), {}, {}, world};
      V{}.draw(ctx);
      ImGui::LogFinish();
    };
    gui.app.update();
  }

  void frame() { gui.app.update(); }
  bool shows(const std::string& part) const { return shown->find(part) != std::string::npos; }

  /// The primary context's window `name` (a child's name as a prefix).
  ImGuiWindow* window(std::string_view name, bool prefix = false) {
    return velkora_editor_testing::find_window(gui, name, prefix);
  }
  /// A point on the vertical line `x` of `window` over which item `id` is hovered;
  /// none when no point of the line is.
  std::optional<ImVec2> find_item(const ImGuiWindow& area, float x, ImGuiID id) {
    const float top = area.Pos.y, bottom = area.Pos.y + area.Size.y;
    for (float y = top + 1; y < bottom; y += 3) {
      gui.move_to(ImVec2(x, y));
      if (velkora_editor_testing::current_gui(gui).HoveredId == id) return ImVec2(x, y);
    }
    return std::nullopt;
  }

  velkora_editor_testing::GuiApp gui;
  std::shared_ptr<std::string> shown = std::make_shared<std::string>();
};

}  // namespace tarvenapp_test
