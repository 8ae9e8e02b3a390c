#include "app_framework/window/glfw/window_shell_plugin.hpp"

#include <algorithm>
#include <thread>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "app_framework/app/interrupt_check.hpp"
#include "app_framework/render/gpu_wait_task.hpp"
#include "app_framework/window/update_mode.hpp"
#include "glfw_shell.hpp"

namespace app_framework::window::glfw {

namespace {

using Clock = std::chrono::steady_clock;

bool redraw_requested(ecs::World& world, GlfwShell& shell) {
  const auto* requests = world.get_resource<ecs::Messages<RequestRedraw>>();
  return requests && !requests->read(shell.redraw_cursor).empty();
}

/// Takes the pending events; in a reactive mode first sleeps until an event it reacts
/// to arrives, the wait since the last frame is over or the app's interrupt check (asked
/// every `kInterruptPoll`) says it was interrupted. Events read while the last frame's GPU
/// work ran count as arrived.
void take_events(ecs::World& world, GlfwShell& shell) {
  const WindowLoopSettings& settings = world.resource<WindowLoopSettings>();
  const UpdateMode& mode = shell.any_focused() ? settings.focused_mode : settings.unfocused_mode;
  const bool windows = glfw_initialised();
  if (mode.continuous || redraw_requested(world, shell)) {
    if (windows) glfwPollEvents();
    *shell.seen = {};
    return;
  }
  const Clock::time_point deadline = shell.last_frame + mode.wait;
  if (!windows) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  const auto reacts = [&mode](const EventsSeen& seen) {
    return (seen.user && (mode.react_to_user_events || mode.react_to_device_events)) ||
           (seen.window && mode.react_to_window_events);
  };
  app::InterruptCheck* interrupt =
      world.contains_resource<app::InterruptCheck>() ? &world.resource<app::InterruptCheck>() : nullptr;
  glfwPollEvents();
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline || reacts(*shell.seen)) break;
    const Clock::duration wait =
        interrupt ? std::min<Clock::duration>(deadline - now, app::kInterruptPoll) : deadline - now;
    glfwWaitEventsTimeout(std::chrono::duration<double>(wait).count());
    if (interrupt && interrupt->poll()) break;
  }
  *shell.seen = {};
}

/// Reads the windows' events while the GPU works (a frame's fence waits).
void read_window_events() {
  if (glfw_initialised()) glfwPollEvents();
}

}  // namespace

void WindowShellPlugin::build(app::App& app) {
  GlfwShell shell;
  shell.any_thread = run_on_any_thread;
  app.insert_resource(std::move(shell));
  app.init_resource<WindowLoopSettings>();
  app.add_message<RequestRedraw>();
  app.set_runner([](app::App& a) {
    for (;;)
      if (std::optional<app::AppExit> exit = run_window_frame(a)) return *exit;
  });
}

std::optional<app::AppExit> run_window_frame(app::App& app) {
  check_glfw_thread();
  if (glfw_initialised()) guard_x_errors();
  ecs::World& world = app.world();
  world.resource<GlfwShell>().sync(world);
  take_events(world, world.resource<GlfwShell>());
  world.resource<GlfwShell>().last_frame = Clock::now();
  {
    const render::GpuWaitTask reading(read_window_events);
    app.update();
  }
  GlfwShell& shell = world.resource<GlfwShell>();
  // On exit the windows still open stay until the app goes, after the render world
  // (and the swapchains on them).
  if (std::optional<app::AppExit> exit = app.should_exit()) {
    shell.sync_removed(world);
    return exit;
  }
  shell.sync(world);
  return std::nullopt;
}

std::optional<unsigned long> x11_window(const ecs::World& world, ecs::Entity window) {
  const GlfwShell* shell = world.get_resource<GlfwShell>();
  GLFWwindow* handle = shell ? shell->handle(window) : nullptr;
  if (!handle) return std::nullopt;
  return glfwGetX11Window(handle);
}

std::optional<bool> is_maximized(const ecs::World& world, ecs::Entity window) {
  const GlfwShell* shell = world.get_resource<GlfwShell>();
  GLFWwindow* handle = shell ? shell->handle(window) : nullptr;
  if (!handle) return std::nullopt;
  return glfwGetWindowAttrib(handle, GLFW_MAXIMIZED) == GLFW_TRUE;
}

}  // namespace app_framework::window::glfw
