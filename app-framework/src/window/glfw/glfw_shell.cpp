#include "glfw_shell.hpp"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <fmt/format.h>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"
#include "drag_move.hpp"
#include "glfw_callbacks.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::window::glfw {

namespace {

std::mutex init_mutex;
std::atomic<bool> initialised{false};
std::thread::id glfw_thread;
/// System windows of every shell in the process; guarded by init_mutex.
std::size_t open_windows = 0;

bool on_main_thread() { return gettid() == getpid(); }

/// With init_mutex held.
void require_glfw_thread() {
  if (initialised && std::this_thread::get_id() != glfw_thread)
    tarven_utils::fault("GLFW is in use on another thread: the windows of a process belong to the thread that "
                        "opened the first");
}

int cursor_shape(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Text: return GLFW_IBEAM_CURSOR;
    case CursorIcon::Crosshair: return GLFW_CROSSHAIR_CURSOR;
    case CursorIcon::Pointer: return GLFW_HAND_CURSOR;
    case CursorIcon::EwResize: return GLFW_HRESIZE_CURSOR;
    case CursorIcon::NsResize: return GLFW_VRESIZE_CURSOR;
    case CursorIcon::Default: break;
  }
  return GLFW_ARROW_CURSOR;
}

void apply_mode(GLFWwindow* handle, const Window& window) {
  if (window.mode == WindowMode::BorderlessFullscreen) {
    // A monitor-sized window at the monitor's current video mode: X11 shows it without
    // changing the mode.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    glfwSetWindowMonitor(handle, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    return;
  }
  const Position at = window.position.value_or(Position{});
  glfwSetWindowMonitor(handle, nullptr, at.x, at.y, static_cast<int>(window.resolution.physical_width),
                       static_cast<int>(window.resolution.physical_height), GLFW_DONT_CARE);
}

void apply_icon(GLFWwindow* handle, const Window& window) {
  const std::size_t bytes = std::size_t(window.icon_width) * window.icon_height * 4;
  if (bytes == 0 || window.icon_rgba.size() != bytes) {
    glfwSetWindowIcon(handle, 0, nullptr);
    return;
  }
  std::vector<unsigned char> pixels(window.icon_rgba.begin(), window.icon_rgba.end());
  const GLFWimage image{static_cast<int>(window.icon_width), static_cast<int>(window.icon_height), pixels.data()};
  glfwSetWindowIcon(handle, 1, &image);
}

/// Applies to GLFW what differs between `wanted` and what was applied last.
void apply_changes(ShellWindow& w, Window& wanted) {
  GLFWwindow* handle = w.handle;
  Window& was = w.applied;
  if (wanted.title != was.title) glfwSetWindowTitle(handle, wanted.title.c_str());
  if (wanted.resolution.scale_factor() != was.resolution.scale_factor() ||
      wanted.resolution.physical_width != was.resolution.physical_width ||
      wanted.resolution.physical_height != was.resolution.physical_height) {
    // Sizing to whole pixels: physical = logical · scale factor.
    const float scale = wanted.resolution.scale_factor();
    const float logical_width = wanted.width(), logical_height = wanted.height();
    wanted.resolution.physical_width = static_cast<std::uint32_t>(std::lround(logical_width * scale));
    wanted.resolution.physical_height = static_cast<std::uint32_t>(std::lround(logical_height * scale));
    glfwSetWindowSize(handle, static_cast<int>(wanted.resolution.physical_width),
                      static_cast<int>(wanted.resolution.physical_height));
  }
  if (wanted.position && wanted.position != was.position) glfwSetWindowPos(handle, wanted.position->x, wanted.position->y);
  if (wanted.mode != was.mode) apply_mode(handle, wanted);
  if (wanted.decorations != was.decorations) glfwSetWindowAttrib(handle, GLFW_DECORATED, wanted.decorations);
  if (wanted.resizable != was.resizable) glfwSetWindowAttrib(handle, GLFW_RESIZABLE, wanted.resizable);
  if (wanted.visible != was.visible) {
    if (wanted.visible) glfwShowWindow(handle);
    else glfwHideWindow(handle);
  }
  if (wanted.cursor.icon != was.cursor.icon) {
    if (w.cursor) glfwDestroyCursor(w.cursor);
    w.cursor = glfwCreateStandardCursor(cursor_shape(wanted.cursor.icon));
    glfwSetCursor(handle, w.cursor);
  }
  if (wanted.cursor.visible != was.cursor.visible)
    glfwSetInputMode(handle, GLFW_CURSOR, wanted.cursor.visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
  if (wanted.icon_rgba != was.icon_rgba || wanted.icon_width != was.icon_width || wanted.icon_height != was.icon_height)
    apply_icon(handle, wanted);
  if (wanted.maximize_request) {
    if (*wanted.maximize_request) glfwMaximizeWindow(handle);
    else glfwRestoreWindow(handle);
    wanted.maximize_request.reset();
  }
  if (wanted.minimize_request) {
    if (*wanted.minimize_request) glfwIconifyWindow(handle);
    else glfwRestoreWindow(handle);
    wanted.minimize_request.reset();
  }
  if (wanted.drag_move_request) {
    // The manager now holds the left button and takes its release: the app sees the
    // button released at once rather than never.
    if (request_drag_move(handle) && glfwGetMouseButton(handle, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS)
      if (auto buttons = w.world->get_resource_mut<ecs::Messages<input::MouseButtonInput>>())
        (*buttons)->write({input::MouseButton::Left, input::ButtonState::Released, w.entity});
    wanted.drag_move_request = false;
  }
  w.applied = wanted;
}

}  // namespace

void ensure_glfw(bool any_thread) {
  std::lock_guard lock(init_mutex);
  require_glfw_thread();
  if (initialised) return;
  // GLFW asks for the main thread, which every platform allows; X11 works from any one
  // thread, which the shell allows when asked to.
  if (!any_thread && !on_main_thread())
    tarven_utils::fault("The window shell opens windows on the main thread only; set "
                        "WindowShellPlugin::run_on_any_thread to open them on another");
  glfwInitHint(GLFW_JOYSTICK_HAT_BUTTONS, GLFW_FALSE);
  if (glfwInit() != GLFW_TRUE) {
    const char* reason = nullptr;
    glfwGetError(&reason);
    tarven_utils::fault(fmt::format("Cannot open the window system: {}", reason ? reason : "unknown GLFW error"));
  }
  glfw_thread = std::this_thread::get_id();
  initialised = true;
}

void release_glfw_if_unused() {
  std::lock_guard lock(init_mutex);
  if (!initialised || open_windows != 0 || std::this_thread::get_id() != glfw_thread) return;
  glfwTerminate();
  glfw_thread = {};
  initialised = false;
}

void check_glfw_thread() {
  std::lock_guard lock(init_mutex);
  require_glfw_thread();
}

bool glfw_initialised() { return initialised; }

namespace {

XErrorHandler xlib_error_handler = nullptr;

int pass_over_window_errors(Display* display, XErrorEvent* error) {
  if (error->error_code != BadWindow && error->error_code != BadDrawable) return xlib_error_handler(display, error);
  TARVEN_LOG_WARN("app_framework::window", "X request {} failed on window {:#x}, which no longer exists",
                  static_cast<int>(error->request_code), error->resourceid);
  return 0;
}

}  // namespace

void guard_x_errors() {
  XSetErrorHandler(nullptr);  // Xlib's own handler, which the next call returns
  const XErrorHandler xlib = XSetErrorHandler(pass_over_window_errors);
  if (!xlib_error_handler) xlib_error_handler = xlib;
}

GlfwShell::~GlfwShell() {
  destroy_all();
  // The next window may open on another thread (a render service started again).
  release_glfw_if_unused();
}

void GlfwShell::destroy(ShellWindow& w) {
  if (w.cursor) glfwDestroyCursor(w.cursor);
  glfwDestroyWindow(w.handle);
  std::lock_guard lock(init_mutex);
  --open_windows;
}

void GlfwShell::destroy_all() {
  for (auto& [entity, w] : windows_) destroy(*w);
  windows_.clear();
}

GLFWwindow* GlfwShell::handle(ecs::Entity entity) const {
  const auto found = windows_.find(entity);
  return found == windows_.end() ? nullptr : found->second->handle;
}

bool GlfwShell::any_focused() const {
  for (const auto& [entity, w] : windows_)
    if (w->applied.focused) return true;
  return false;
}

void GlfwShell::create(ecs::World& world, ecs::Entity entity, const Window& window) {
  ensure_glfw(any_thread);
  auto w = std::make_unique<ShellWindow>();
  w->entity = entity;
  w->world = &world;
  w->seen = seen.get();
  Window made = window;
  float scale = 1;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorContentScale(monitor, &scale, nullptr);
  const float logical_width = window.width(), logical_height = window.height();
  made.resolution.base_scale_factor = scale;
  made.resolution.set(logical_width, logical_height);
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_DECORATED, made.decorations);
  glfwWindowHint(GLFW_RESIZABLE, made.resizable);
  glfwWindowHint(GLFW_VISIBLE, made.visible);
  GLFWwindow* handle = glfwCreateWindow(static_cast<int>(made.resolution.physical_width),
                                        static_cast<int>(made.resolution.physical_height), made.title.c_str(),
                                        nullptr, nullptr);
  // Creating a window puts Xlib's own handler back, for the rest of this frame too.
  guard_x_errors();
  if (!handle) {
    const char* reason = nullptr;
    glfwGetError(&reason);
    tarven_utils::fault(fmt::format("Cannot create the window \"{}\": {}", made.title, reason ? reason : "unknown"));
  }
  w->handle = handle;
  {
    std::lock_guard lock(init_mutex);
    ++open_windows;
  }
  w->applied = made;
  w->applied.focused = glfwGetWindowAttrib(handle, GLFW_FOCUSED) == GLFW_TRUE;
  made.focused = w->applied.focused;
  install_callbacks(handle, *w);
  if (made.position) glfwSetWindowPos(handle, made.position->x, made.position->y);
  if (made.mode != WindowMode::Windowed) apply_mode(handle, made);
  if (!made.icon_rgba.empty()) apply_icon(handle, made);
  if (made.cursor.icon != CursorIcon::Default || !made.cursor.visible) {
    w->applied.cursor = CursorOptions{};
    apply_changes(*w, made);
  }
  if (auto component = world.get_mut<Window>(entity)) **component = made;
  world.insert(entity, RawWindowHandle{glfwGetX11Display(), glfwGetX11Window(handle)});
  windows_.emplace(entity, std::move(w));
  if (auto created = world.get_resource_mut<ecs::Messages<WindowCreated>>()) (*created)->write({entity});
}

void GlfwShell::sync_removed(ecs::World& world) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (world.has<Window>(it->first)) {
      ++it;
      continue;
    }
    destroy(*it->second);
    it = windows_.erase(it);
  }
}

void GlfwShell::sync(ecs::World& world) {
  sync_removed(world);
  for (ecs::Entity entity : ecs::query<ecs::Entity, ecs::With<Window>>(world).entities()) {
    const auto found = windows_.find(entity);
    if (found == windows_.end()) {
      create(world, entity, *world.get<Window>(entity));
      continue;
    }
    ShellWindow& w = *found->second;
    Window wanted = *world.get<Window>(entity);
    const bool requests = wanted.maximize_request || wanted.minimize_request || wanted.drag_move_request;
    apply_changes(w, wanted);
    // Write back only what applying changed (rounded sizes, served requests), so that
    // change detection does not fire every frame.
    if (requests || wanted.resolution.physical_width != world.get<Window>(entity)->resolution.physical_width ||
        wanted.resolution.physical_height != world.get<Window>(entity)->resolution.physical_height)
      if (auto component = world.get_mut<Window>(entity)) **component = wanted;
  }
}

}  // namespace app_framework::window::glfw
