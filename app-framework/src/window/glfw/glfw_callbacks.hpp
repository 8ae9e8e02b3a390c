#pragma once

// Installs the GLFW callbacks of one window: each event becomes the framework's
// message (and updates the Window component where it reports window state).

struct GLFWwindow;

namespace app_framework::window::glfw {

struct ShellWindow;

void install_callbacks(GLFWwindow* handle, ShellWindow& window);

}  // namespace app_framework::window::glfw
