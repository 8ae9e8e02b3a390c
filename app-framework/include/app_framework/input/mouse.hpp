#pragma once

// Mouse input: buttons, raw motion and the wheel. The cursor's position in a window
// belongs to the window (`Window::cursor_position`), which also sends CursorMoved.

#include "app_framework/ecs/entity.hpp"
#include "app_framework/input/button_input.hpp"

namespace app_framework::input {

enum class MouseButton { Left, Right, Middle, Back, Forward, Other4, Other5, Other6 };

struct MouseButtonInput {
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Pressed;
  ecs::Entity window;
};

/// How far the pointer moved, in logical pixels, whatever window it is over.
struct MouseMotion {
  float delta_x = 0;
  float delta_y = 0;
};

/// Wheels report lines (notched wheels), touchpads pixels.
enum class MouseScrollUnit { Line, Pixel };

/// A wheel turn: positive y scrolls up (away from the user), positive x right.
struct MouseWheel {
  MouseScrollUnit unit = MouseScrollUnit::Line;
  float x = 0;
  float y = 0;
  ecs::Entity window;
};

}  // namespace app_framework::input
