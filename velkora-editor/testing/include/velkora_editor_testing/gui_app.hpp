#pragma once

// An app for the ImGui tests: a 640×480 primary window without a shell (input arrives
// as injected messages), a camera with the primary GUI context, the editor style and
// fonts, and a window at (0, 0) of 400×400 whose content `panel` draws each frame.

#include <imgui.h>

#include <functional>
#include <memory>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "velkora_editor/style/editor_style_plugin.hpp"

namespace velkora_editor_testing {

class GuiApp {
 public:
  /// `configure` adds further plug-ins before the first update.
  explicit GuiApp(const std::function<void(app_framework::app::App&)>& configure = {}) {
    namespace af = app_framework;
    af::window::WindowPlugin windows;
    windows.primary_window->resolution = af::window::WindowResolution::logical(640, 480);
    app.add_plugins(af::input::InputPlugin{})
        .add_plugins(windows)
        .add_plugins(af::asset::AssetPlugin{})
        .add_plugins(af::image::ImagePlugin{})
        .add_plugins(af::gui::GuiPlugin{})
        .add_plugins(velkora_editor::style::EditorStylePlugin{});
    if (configure) configure(app);
    app.world().spawn(af::render::Camera{});
    app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("panel", [panel = panel](af::ecs::World& world) {
                                                      ImGui::SetNextWindowPos(ImVec2(0, 0));
                                                      ImGui::SetNextWindowSize(ImVec2(400, 400));
                                                      ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration);
                                                      if (*panel) (*panel)(world);
                                                      ImGui::End();
                                                    }).after("apply_default_style"));
    app.update();
    window =
        std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(app.world()).single());
  }

  void move_to(ImVec2 at) {
    send(app_framework::window::CursorMoved{window, {at.x, at.y}});
    app.update();
  }
  /// Press and release of `which` button at `at`, a frame each.
  void click(ImVec2 at, app_framework::input::MouseButton which = app_framework::input::MouseButton::Left) {
    move_to(at);
    button(app_framework::input::ButtonState::Pressed, which);
    button(app_framework::input::ButtonState::Released, which);
  }
  void double_click(ImVec2 at) {
    click(at);
    button(app_framework::input::ButtonState::Pressed);
    button(app_framework::input::ButtonState::Released);
  }

  app_framework::app::App app;
  app_framework::ecs::Entity window;
  std::shared_ptr<std::function<void(app_framework::ecs::World&)>> panel =
      std::make_shared<std::function<void(app_framework::ecs::World&)>>();

 private:
  template <class T>
  void send(T message) {
    app.world().resource<app_framework::ecs::Messages<T>>().write(std::move(message));
  }
  void button(app_framework::input::ButtonState state,
              app_framework::input::MouseButton which = app_framework::input::MouseButton::Left) {
    send(app_framework::input::MouseButtonInput{which, state, window});
    app.update();
  }
};

/// The centre of the last ImGui item.
inline ImVec2 last_item_centre() {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
}

}  // namespace velkora_editor_testing
