#pragma once

// The viewport toolbar under the headless GUI: the four viewer items registered in the
// viewer's order and drawn as the editor draws a viewport's toolbar, for one viewport
// laid out over (0, 0)–(400, 300) of the window, with the text drawn each frame caught
// (ImGui's log, which ends with the first pop-up or tooltip window drawn).

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velkora_editor_testing/gui_app.hpp"
#include "tarvenapp_testing/gui_text_log.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/ui/camera/camera_selector_toolbar_item.hpp"
#include "tarvenapp/ui/camera/display_mode_toolbar_item.hpp"
#include "tarvenapp/ui/camera/image_scale_toolbar_item.hpp"
#include "tarvenapp/ui/camera/window_scale_toolbar_item.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp_test {

using namespace tarvenapp_testing;

/// The id the test's viewport view has.
inline constexpr velkora_editor::view::ViewId kToolbarView{7};

struct ToolbarApp : velkora_editor_testing::GuiApp {
  ToolbarApp()
      : GuiApp([](app_framework::app::App& app) {
          namespace camera = tarvenapp::ui::camera;
          velkora_editor::viewport::register_viewport_toolbar_item<camera::CameraSelectorToolbarItem>(app);
          velkora_editor::viewport::register_viewport_toolbar_item<camera::DisplayModeToolbarItem>(app);
          velkora_editor::viewport::register_viewport_toolbar_item<camera::ImageScaleToolbarItem>(app);
          velkora_editor::viewport::register_viewport_toolbar_item<camera::WindowScaleToolbarItem>(app);
          app.init_resource<tarvenapp::render::RenderWorld>();
          app.insert_resource(velkora_editor::editor::ViewerCommands{});
        }) {
    viewport = app.world().spawn(velkora_editor::viewport::ViewportState{},
                                 velkora_editor::viewport::ViewportCameraBinding{},
                                 velkora_editor::viewport::ViewportImageScale{},
                                 velkora_editor::viewport::ViewportFrame{window, {{0, 0}, {400, 300}}, false});
    *panel = [viewport = viewport, origin = origin, text = text](app_framework::ecs::World& world) {
      *origin = ImGui::GetCursorScreenPos();
      log_drawn_text_into(*text);
      using Registry = velkora_editor::viewport::ViewportToolbarRegistry;
      world.resource_scope<Registry>([&](app_framework::ecs::World& w, app_framework::ecs::Mut<Registry> registry) {
        registry.read().draw(kToolbarView, viewport, w);
      });
      ImGui::LogFinish();
    };
    app.update();
  }

  void bind(app_framework::ecs::Entity camera) {
    app.world().insert(viewport, velkora_editor::viewport::ViewportCameraBinding{
                                     velkora_editor::viewport::ViewportCameraBinding::Direct{camera}});
    app.update();
  }
  /// A click on the button of the `slot`-th shown item, the items shown having `widths`;
  /// then the pointer rests away for a frame, in which an opened menu takes its size.
  void click_item(std::size_t slot, const std::vector<float>& widths) {
    click(item_point(slot, widths));
    move_away();
  }
  /// A point on the button of the `slot`-th shown item.
  ImVec2 item_point(std::size_t slot, const std::vector<float>& widths) const {
    const auto slots = velkora_editor::viewport::toolbar_item_slots({origin->x, origin->y}, widths);
    return ImVec2(slots.at(slot).min.x + 20, slots.at(slot).min.y + 6);
  }
  /// A press or release of the left button where the pointer is, in a frame of its own.
  void press(app_framework::input::ButtonState state) {
    app.world().resource<app_framework::ecs::Messages<app_framework::input::MouseButtonInput>>().write(
        {app_framework::input::MouseButton::Left, state, window});
    app.update();
  }
  /// The pop-up menu drawn in the last frame; null when none is open.
  ImGuiWindow* menu() {
    for (ImGuiWindow* window : velkora_editor_testing::current_gui(*this).Windows)
      if (std::string_view(window->Name).starts_with("##Popup_") && window->Active) return window;
    return nullptr;
  }
  /// Where the pointer hovers item `label` of the open menu (inside the id scope `scope`
  /// when given); fails the test when it is not there.
  ImVec2 menu_item(const char* label, std::optional<int> scope = std::nullopt) {
    ImGuiWindow* open = menu();
    EXPECT_NE(open, nullptr) << "a menu is open";
    if (open == nullptr) return {};
    const ImGuiID seed = scope ? velkora_editor_testing::item_id(open->ID, *scope) : open->ID;
    const std::optional<ImVec2> at = velkora_editor_testing::hover_item(*this, *open, velkora_editor_testing::item_id(seed, label));
    EXPECT_TRUE(at.has_value()) << label << " is in the menu";
    return at.value_or(ImVec2{});
  }
  /// The pointer rests outside the toolbar and its menus.
  void move_away() { move_to(ImVec2(390, 390)); }

  app_framework::ecs::Entity viewport;
  std::shared_ptr<ImVec2> origin = std::make_shared<ImVec2>();
  std::shared_ptr<std::string> text = std::make_shared<std::string>();
};

}  // namespace tarvenapp_test
