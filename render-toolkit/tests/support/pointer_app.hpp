#pragma once

// An app for selection without a render: the input, picking and selection plug-ins, a
// window with the cursor in it (so the mouse pointer has a location), and the messages
// a picking backend and the mouse would send, written by the test. Its first update
// (the start-up, which spawns the mouse pointer) is the test's.

#include <map>
#include <string>
#include <utility>

#include "app_framework/app/app.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/events.hpp"
#include "app_framework/picking/hit.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/scene_selection/scene_selection_plugin.hpp"

namespace render_toolkit_test {

class PointerApp {
public:
  PointerApp() : PointerApp(render_toolkit::scene_selection::SceneSelectionPluginSettings{}) {}
  explicit PointerApp(render_toolkit::scene_selection::SceneSelectionPluginSettings settings) {
    namespace af = app_framework;
    app.add_plugins(af::input::InputPlugin{});
    app.insert_resource(settings);
    app.add_plugins(render_toolkit::scene_selection::SceneSelectionPlugin{});
    af::window::Window w;
    w.cursor_position = af::window::CursorPosition{40, 30};
    window = app.world().spawn(std::move(w));
  }

  template <class M>
  void send(M message) {
    app.world().resource<app_framework::ecs::Messages<M>>().write(std::move(message));
  }
  /// The envelope of a pointer event of the mouse on `target`, at the cursor.
  template <class E>
  app_framework::picking::Pointer<E> mouse_event(app_framework::ecs::Entity target, E event) {
    return {target, app_framework::picking::PointerId::mouse(), {window, {40, 30}}, {}, event};
  }
  void press(app_framework::ecs::Entity target,
             app_framework::picking::PointerButton button = app_framework::picking::PointerButton::Primary) {
    send(mouse_event(target, app_framework::picking::Press{button}));
  }
  void click(app_framework::ecs::Entity target,
             app_framework::picking::PointerButton button = app_framework::picking::PointerButton::Primary) {
    send(mouse_event(target, app_framework::picking::Click{button}));
  }
  /// The left mouse button, as the window sends it.
  void left_button(app_framework::input::ButtonState state) {
    send(app_framework::input::MouseButtonInput{app_framework::input::MouseButton::Left, state, window});
  }
  void shift(app_framework::input::ButtonState state) {
    send(app_framework::input::KeyboardInput{app_framework::input::KeyCode::ShiftLeft,
                                             app_framework::input::NamedKey::Shift, state, window});
  }
  /// The picking backend's report that the mouse is over `target` this frame.
  void hover(app_framework::ecs::Entity target) {
    send(app_framework::picking::PointerHits{app_framework::picking::PointerId::mouse(), 0, {{target, {}}}});
  }

  bool is_selected(app_framework::ecs::Entity entity) {
    const auto* selection = app.world().get<render_toolkit::scene_selection::ScenePickSelection>(entity);
    return selection && selection->selected;
  }

  app_framework::app::App app;
  app_framework::ecs::Entity window;
};

}  // namespace render_toolkit_test
