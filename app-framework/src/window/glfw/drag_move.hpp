#pragma once

struct GLFWwindow;

namespace app_framework::window::glfw {

/// Asks the window manager to move the window with the pointer, as a drag on the title
/// bar does: a _NET_WM_MOVERESIZE client message to the root window (EWMH), starting at
/// the pointer with the left button, which the manager then holds until it is released.
/// Returns whether it was sent: nothing happens without a manager that supports it.
bool request_drag_move(GLFWwindow* handle);

}  // namespace app_framework::window::glfw
