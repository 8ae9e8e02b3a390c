#include "drag_move.hpp"

#include <X11/Xlib.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace app_framework::window::glfw {

void request_drag_move(GLFWwindow* handle) {
  Display* display = glfwGetX11Display();
  const ::Window window = glfwGetX11Window(handle);
  if (!display || !window) return;
  double cursor_x = 0, cursor_y = 0;
  glfwGetCursorPos(handle, &cursor_x, &cursor_y);
  int window_x = 0, window_y = 0;
  glfwGetWindowPos(handle, &window_x, &window_y);
  constexpr long move = 8;  // _NET_WM_MOVERESIZE_MOVE
  // The pointer grab that our button press holds must end for the manager to take it.
  XUngrabPointer(display, CurrentTime);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = window_x + static_cast<long>(cursor_x);
  event.xclient.data.l[1] = window_y + static_cast<long>(cursor_y);
  event.xclient.data.l[2] = move;
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = 1;  // source: a normal application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

}  // namespace app_framework::window::glfw
