#pragma once

// The editor's ImGui test app with the keyboard too: keys and typed text arrive as the
// window's input messages, a frame each.

#include <string>
#include <string_view>
#include <variant>

#include "app_framework/input/keyboard.hpp"
#include "velkora_editor_testing/gui_app.hpp"

namespace render_toolkit_test {

class UiApp : public velkora_editor_testing::GuiApp {
 public:
  using GuiApp::GuiApp;

  /// Press and release of `key`, a frame each.
  void key(app_framework::input::KeyCode code) {
    using app_framework::input::ButtonState;
    for (const ButtonState state : {ButtonState::Pressed, ButtonState::Released}) {
      send(app_framework::input::KeyboardInput{code, std::monostate{}, state, window});
      app.update();
    }
  }
  /// `text` typed in one frame.
  void type(std::string_view text) {
    for (const char c : text) send(app_framework::input::ReceivedCharacter{window, std::string(1, c)});
    app.update();
  }
  /// Presses the left button at `from`, moves by `dx` in one frame, releases.
  void drag(ImVec2 from, float dx) {
    using app_framework::input::ButtonState;
    move_to(from);
    button(ButtonState::Pressed);
    move_to(ImVec2(from.x + dx, from.y));
    button(ButtonState::Released);
  }

 private:
  template <class T>
  void send(T message) {
    app.world().resource<app_framework::ecs::Messages<T>>().write(std::move(message));
  }
  void button(app_framework::input::ButtonState state) {
    send(app_framework::input::MouseButtonInput{app_framework::input::MouseButton::Left, state, window});
    app.update();
  }
};

}  // namespace render_toolkit_test
