#pragma once

struct GLFWwindow;

namespace app_framework::window::glfw {

/// Asks the window manager to move the window with the pointer, as a drag on the title
/// bar does: a _NET_WM_MOVERESIZE client message to the root window (EWMH), starting at
/// the pointer with the left button. Without a window manager nothing happens.
void request_drag_move(GLFWwindow* handle);

}  // namespace app_framework::window::glfw
