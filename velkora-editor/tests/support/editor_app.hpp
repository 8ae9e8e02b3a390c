#pragma once

// An app with the whole editor plug-in for the ImGui tests: a 640×480 primary window
// without a shell (input arrives as injected messages), a camera with the primary GUI
// context, and the log and scenes test kinds registered beside the editor's viewport.

#include <functional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "support/test_views.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/velkora_editor_plugin.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

class EditorTestApp {
 public:
  explicit EditorTestApp(velkora_editor::workspace::ViewerLayout layout,
                         const std::function<void(velkora_editor::editor::VelkoraEditorPlugin&)>& adjust = {},
                         bool register_test_kinds = true) {
    namespace af = app_framework;
    af::window::WindowPlugin windows;
    windows.primary_window->title = "editor test";
    windows.primary_window->resolution = af::window::WindowResolution::logical(640, 480);
    app.add_plugins(af::input::InputPlugin{})
        .add_plugins(windows)
        .add_plugins(af::asset::AssetPlugin{})
        .add_plugins(af::image::ImagePlugin{});
    velkora_editor::editor::VelkoraEditorPlugin editor(std::move(layout));
    if (adjust) adjust(editor);
    app.add_plugins(std::move(editor));
    if (register_test_kinds) {
      velkora_editor::view::register_view<TestLog>(app);
      velkora_editor::view::register_view<Recording>(app);
    }
    app.world().spawn(af::render::Camera{});
    window =
        std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(app.world()).single());
  }

  void move_to(float x, float y) {
    send(app_framework::window::CursorMoved{window, {x, y}});
    app.update();
  }
  /// A press and a release of the left button, a frame each.
  void click() {
    button(app_framework::input::ButtonState::Pressed);
    button(app_framework::input::ButtonState::Released);
  }
  void button(app_framework::input::ButtonState state) {
    send(app_framework::input::MouseButtonInput{app_framework::input::MouseButton::Left, state, window});
    app.update();
  }

  velkora_editor::editor::Editor& editor() { return app.world().resource<velkora_editor::editor::Editor>(); }
  velkora_editor::workspace::ViewerWorkspace& workspace() { return *editor().gui->workspace; }

  app_framework::app::App app;
  app_framework::ecs::Entity window;

 private:
  template <class T>
  void send(T message) {
    app.world().resource<app_framework::ecs::Messages<T>>().write(std::move(message));
  }
};

}  // namespace velkora_editor_test
