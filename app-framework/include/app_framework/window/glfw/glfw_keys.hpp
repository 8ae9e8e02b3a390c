#pragma once

// GLFW's key and mouse-button codes in the framework's terms. GLFW key codes name
// physical keys after the US layout, as KeyCode does; the logical key comes from the
// layout (glfwGetKeyName) for printable keys and from the code for the named ones.

#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"

namespace app_framework::window::glfw {

/// The physical key of a GLFW key code; Unidentified for GLFW_KEY_UNKNOWN and codes
/// GLFW does not define.
input::KeyCode key_code_from_glfw(int glfw_key);

/// The logical key: `layout_text` (what the layout prints, may be null) for printable
/// keys, the named key for the others, else unidentified.
input::Key logical_key_from_glfw(int glfw_key, const char* layout_text);

input::MouseButton mouse_button_from_glfw(int glfw_button);

}  // namespace app_framework::window::glfw
