/*
 * Starts a window move run by the X11 window manager. It first checks that the manager announces
 * the feature, then works out the pointer's position on the root window, gives up the pointer grab
 * and sends the request. A false result means nothing was sent and the grab was left alone.
 */
#include "drag_move.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace app_framework::window::glfw {

namespace {

/// Whether the running window manager lists `feature` in the root's _NET_SUPPORTED.
bool manager_supports(Display* display, Atom feature) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so up to 4096 atoms are read.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False), 0,
                         4096, False, XA_ATOM, &type, &format, &count, &left, &data) != Success)
    return false;
  bool found = false;
  // Xlib returns format 32 data as an array of longs, which is the width of Atom, so the cast
  // holds on 64-bit systems too.
  if (data && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == feature;
  }
  // Xlib allocates the buffer, so it is released with XFree even when its type did not match.
  if (data) XFree(data);
  return found;
}

}  // namespace

bool request_drag_move(GLFWwindow* handle) {
  Display* display = glfwGetX11Display();
  const ::Window window = glfwGetX11Window(handle);
  if (!display || !window) return false;
  const Atom move_resize = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  if (!manager_supports(display, move_resize)) return false;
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
  event.xclient.message_type = move_resize;
  event.xclient.format = 32;
  // The message wants root coordinates: a window at 100 with the cursor at 40.6 inside it gives
  // 140.
  event.xclient.data.l[0] = window_x + static_cast<long>(cursor_x);
  event.xclient.data.l[1] = window_y + static_cast<long>(cursor_y);
  event.xclient.data.l[2] = move;
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = 1;  // source: a normal application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Xlib buffers requests; flushing sends this one now, while the button is still held.
  XFlush(display);
  return true;
}

}  // namespace app_framework::window::glfw
