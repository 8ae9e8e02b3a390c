/*
 * Turns GLFW's window and input callbacks into messages for the ECS world. Each callback finds its
 * ShellWindow through the window's user pointer, marks whether user input or a window event was
 * seen, and writes a message naming the window's entity where the message has a field for it.
 * Callbacks that change the window's state first update both the Window component and the applied
 * copy, so the message follows a state that already agrees with it.
 */
#include "glfw_callbacks.hpp"

#include <GLFW/glfw3.h>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/glfw/glfw_keys.hpp"
#include "app_framework/window/window_messages.hpp"
#include "glfw_shell.hpp"
#include "tarven_utils/utf8.hpp"

namespace app_framework::window::glfw {

namespace {

// Needs the user pointer that install_callbacks sets; it is not checked for null.
ShellWindow& shell_window(GLFWwindow* handle) { return *static_cast<ShellWindow*>(glfwGetWindowUserPointer(handle)); }

template <class T>
void send(ShellWindow& w, T message) {
  // If the world has no queue for this message type, the message is dropped.
  if (auto messages = w.world->get_resource_mut<ecs::Messages<T>>()) (*messages)->write(std::move(message));
}

/// Changes the Window component and the applied copy alike, so the change made by the
/// system is not sent back to it.
template <class F>
void report(ShellWindow& w, F change) {
  // The change runs twice, once on each copy, so it must do the same thing both times. The applied
  // copy is updated even if the entity no longer has a Window.
  change(w.applied);
  if (auto window = w.world->get_mut<Window>(w.entity)) change(**window);
}

std::string utf8(unsigned int codepoint) {
  std::string out;
  tarven_utils::text::append_utf8(out, codepoint);
  return out;
}

void on_key(GLFWwindow* handle, int key, int scancode, int action, int) {
  ShellWindow& w = shell_window(handle);
  w.seen->user = true;
  // GLFW also reports key repeats, and these count as Pressed: holding a key sends a series of
  // Pressed messages before one Released.
  const input::ButtonState state = action == GLFW_RELEASE ? input::ButtonState::Released : input::ButtonState::Pressed;
  send(w, input::KeyboardInput{key_code_from_glfw(key), logical_key_from_glfw(key, glfwGetKeyName(key, scancode)),
                               state, w.entity});
}

void on_char(GLFWwindow* handle, unsigned int codepoint) {
  ShellWindow& w = shell_window(handle);
  w.seen->user = true;
  // Text arrives apart from key presses, as one code point per call, and is passed on in UTF-8.
  send(w, input::ReceivedCharacter{w.entity, utf8(codepoint)});
}

void on_mouse_button(GLFWwindow* handle, int button, int action, int) {
  ShellWindow& w = shell_window(handle);
  w.seen->user = true;
  send(w, input::MouseButtonInput{mouse_button_from_glfw(button),
                                  action == GLFW_RELEASE ? input::ButtonState::Released : input::ButtonState::Pressed,
                                  w.entity});
}

void on_scroll(GLFWwindow* handle, double x, double y) {
  ShellWindow& w = shell_window(handle);
  w.seen->user = true;
  // X11 reports wheel notches as buttons 4 to 7, which GLFW turns into steps of one line.
  send(w, input::MouseWheel{input::MouseScrollUnit::Line, static_cast<float>(x), static_cast<float>(y), w.entity});
}

/// GLFW's cursor position is in screen coordinates; logical = screen · (framebuffer /
/// window size) / scale factor.
void on_cursor_position(GLFWwindow* handle, double x, double y) {
  ShellWindow& w = shell_window(handle);
  w.seen->user = true;
  int window_width = 0, window_height = 0, fb_width = 0, fb_height = 0;
  glfwGetWindowSize(handle, &window_width, &window_height);
  glfwGetFramebufferSize(handle, &fb_width, &fb_height);
  // A window of zero size would divide by zero, so the ratio falls back to 1.
  const double to_physical_x = window_width > 0 ? double(fb_width) / window_width : 1.0;
  const double to_physical_y = window_height > 0 ? double(fb_height) / window_height : 1.0;
  const double scale = w.applied.resolution.scale_factor();
  // For a window 800 wide with a 1600 wide framebuffer and scale factor 2, x = 100 becomes 200
  // physical and 100 logical pixels.
  const CursorPosition position{static_cast<float>(x * to_physical_x / scale),
                                static_cast<float>(y * to_physical_y / scale)};
  // Motion is the difference from the last position, so the first move after the cursor enters
  // sends none. The old position has to be read before it is replaced below.
  if (w.last_cursor)
    send(w, input::MouseMotion{position.x - w.last_cursor->x, position.y - w.last_cursor->y});
  w.last_cursor = position;
  report(w, [&](Window& window) { window.cursor_position = position; });
  send(w, CursorMoved{w.entity, position});
}

void on_cursor_enter(GLFWwindow* handle, int entered) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  if (entered) {
    send(w, CursorEntered{w.entity});
    return;
  }
  // Forgetting the position keeps a later return at another edge from being reported as one large
  // motion.
  w.last_cursor.reset();
  report(w, [](Window& window) { window.cursor_position.reset(); });
  send(w, CursorLeft{w.entity});
}

/// GLFW's window position is the content area's top-left corner in screen coordinates.
void on_position(GLFWwindow* handle, int x, int y) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  const Position position{x, y};
  report(w, [&](Window& window) { window.position = position; });
  send(w, WindowMoved{w.entity, position});
}

void on_framebuffer_size(GLFWwindow* handle, int width, int height) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  // A minimised window reports size zero; the last real size is kept and no resize is sent.
  if (width <= 0 || height <= 0) return;  // minimised
  report(w, [&](Window& window) {
    window.resolution.physical_width = static_cast<std::uint32_t>(width);
    window.resolution.physical_height = static_cast<std::uint32_t>(height);
  });
  // Read after the report, so the applied copy already gives the new size in logical units.
  send(w, WindowResized{w.entity, w.applied.width(), w.applied.height()});
}

void on_content_scale(GLFWwindow* handle, float x, float) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  // Only the horizontal scale is used, as the window has a single base factor.
  report(w, [&](Window& window) { window.resolution.base_scale_factor = x; });
  send(w, WindowScaleFactorChanged{w.entity, x});
}

void on_focus(GLFWwindow* handle, int focused) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  // GLFW passes an int, so it is turned into a bool for both the state and the message.
  report(w, [&](Window& window) { window.focused = focused != 0; });
  send(w, WindowFocused{w.entity, focused != 0});
}

void on_close(GLFWwindow* handle) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  // GLFW sets the close flag before it calls this, so it is cleared again to keep the window open
  // until the app answers.
  glfwSetWindowShouldClose(handle, GLFW_FALSE);  // the app decides, through WindowCloseRequested
  send(w, WindowCloseRequested{w.entity});
}

void on_drop(GLFWwindow* handle, int count, const char** paths) {
  ShellWindow& w = shell_window(handle);
  w.seen->window = true;
  // One message is sent per file, so dropping three files gives three messages.
  for (int i = 0; i < count; ++i) send(w, FileDragAndDrop{w.entity, paths[i]});
}

}  // namespace

// GLFW keeps only the address of the ShellWindow, so it must stay in place and outlive the
// callbacks. The pointer is set first because each callback reads it at once.
void install_callbacks(GLFWwindow* handle, ShellWindow& window) {
  glfwSetWindowUserPointer(handle, &window);
  glfwSetKeyCallback(handle, on_key);
  glfwSetCharCallback(handle, on_char);
  glfwSetMouseButtonCallback(handle, on_mouse_button);
  glfwSetScrollCallback(handle, on_scroll);
  glfwSetCursorPosCallback(handle, on_cursor_position);
  glfwSetCursorEnterCallback(handle, on_cursor_enter);
  glfwSetWindowPosCallback(handle, on_position);
  glfwSetFramebufferSizeCallback(handle, on_framebuffer_size);
  glfwSetWindowContentScaleCallback(handle, on_content_scale);
  glfwSetWindowFocusCallback(handle, on_focus);
  glfwSetWindowCloseCallback(handle, on_close);
  glfwSetDropCallback(handle, on_drop);
}

}  // namespace app_framework::window::glfw
