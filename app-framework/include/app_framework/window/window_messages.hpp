#pragma once

// What the window shell reports about windows, one message type each.

#include <string>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::window {

struct WindowCreated {
  ecs::Entity window;
};
/// The new logical size.
struct WindowResized {
  ecs::Entity window;
  float width = 0;
  float height = 0;
};
/// The window's new place: its content's top-left corner on screen.
struct WindowMoved {
  ecs::Entity window;
  Position position;
};
struct WindowScaleFactorChanged {
  ecs::Entity window;
  float scale_factor = 1;
};
struct WindowFocused {
  ecs::Entity window;
  bool focused = false;
};
/// The cursor's new place in logical pixels from the window's top-left corner.
struct CursorMoved {
  ecs::Entity window;
  CursorPosition position;
};
struct CursorEntered {
  ecs::Entity window;
};
struct CursorLeft {
  ecs::Entity window;
};
struct FileDragAndDrop {
  ecs::Entity window;
  std::string path;
};
/// The user or the window manager asked to close the window.
struct WindowCloseRequested {
  ecs::Entity window;
};
/// The window entity is gone.
struct WindowClosed {
  ecs::Entity window;
};

}  // namespace app_framework::window
