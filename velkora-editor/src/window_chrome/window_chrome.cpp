/*
 * Connects the editor's own title bar to the primary native window. The plugin sets up the
 * resources and a system that copies the native maximized state into NativeWindowChromeState on
 * each update, while request_action sends user actions the other way and snapshot gathers what a
 * custom title bar needs. These paths look the window up through primary_window and do nothing
 * without exactly one.
 */
#include "velkora_editor/window_chrome/window_chrome.hpp"

#include <atomic>

#include "app_framework/app/function_system.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_messages.hpp"
#include "tarven_log/log.hpp"

namespace velkora_editor::window_chrome {

namespace ecs = app_framework::ecs;
namespace window = app_framework::window;

std::optional<ecs::Entity> primary_window(ecs::World& world) {
  const std::vector<ecs::Entity> primary = ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(world).entities();
  // No primary window and several primary windows are treated alike: neither gives a clear target.
  if (primary.size() != 1) return std::nullopt;
  return primary.front();
}

void configure_primary_window(app_framework::app::Res<WindowChrome> chrome, PrimaryWindows windows) {
  std::vector<PrimaryWindows::Item> primary = windows.items();
  if (primary.size() != 1) return;
  // Of the native title bar settings X11 has only the decorations.
  ecs::Mut<window::Window>& w = std::get<0>(primary.front());
  // Compares through read() first, so mutable access is taken only when the setting really
  // differs.
  if (w.read().decorations != !chrome->undecorated) w->decorations = !chrome->undecorated;
}

void sync_native_window_state(ecs::World& world) {
  // Shared by all calls in the process, so a window that stays unavailable is logged once and not
  // on every update.
  static std::atomic<bool> warned = false;
  const std::optional<ecs::Entity> primary = primary_window(world);
  if (!primary) return;
  const std::optional<bool> maximized = window::glfw::is_maximized(world, *primary);
  // An unknown state is not taken as "not maximized"; the last stored value stays.
  if (!maximized) {
    if (!warned.exchange(true))
      TARVEN_LOG_WARN("velkora_editor::log", "the primary native window is unavailable while syncing the window state");
    return;
  }
  // Writes only on a difference, which avoids mutable access on updates where nothing changed. A
  // missing resource is skipped.
  if (auto state = world.get_resource_mut<NativeWindowChromeState>(); state && state->read().maximized != *maximized)
    (*state)->maximized = *maximized;
}

void request_action(ecs::World& world, WindowAction action) {
  const std::optional<ecs::Entity> primary = primary_window(world);
  if (!primary) return;
  // Records the requested state at once, without waiting for the next sync;
  // sync_native_window_state later overwrites it if the native window reports otherwise.
  const auto set_maximized_state = [&](bool on) {
    if (auto state = world.get_resource_mut<NativeWindowChromeState>()) (*state)->maximized = on;
  };
  switch (action) {
    case WindowAction::Close:
      // Closing is only requested through a message here; this function does not destroy the
      // window itself.
      if (auto closes = world.get_resource_mut<ecs::Messages<window::WindowCloseRequested>>())
        (*closes)->write({*primary});
      else
        TARVEN_LOG_ERROR("velkora_editor::log", "Message not initialized: WindowCloseRequested");
      return;
    case WindowAction::Maximize:
    case WindowAction::Restore: {
      const bool on = action == WindowAction::Maximize;
      set_maximized_state(on);
      (*world.get_mut<window::Window>(*primary))->set_maximized(on);
      return;
    }
    case WindowAction::Minimize:
      (*world.get_mut<window::Window>(*primary))->set_minimized(true);
      return;
    case WindowAction::StartDrag: {
      const NativeWindowChromeState* state = world.get_resource<NativeWindowChromeState>();
      // A maximized window is restored before the move starts, and the stored state is cleared
      // along with it. Without the state resource, the window counts as not maximized.
      if (state && state->maximized) {
        set_maximized_state(false);
        (*world.get_mut<window::Window>(*primary))->set_maximized(false);
      }
      (*world.get_mut<window::Window>(*primary))->start_drag_move();
      // The release that ends a system drag never reaches the application.
      if (auto buttons = world.get_resource_mut<ecs::Messages<app_framework::input::MouseButtonInput>>())
        (*buttons)->write({app_framework::input::MouseButton::Left, app_framework::input::ButtonState::Released, *primary});
      else
        TARVEN_LOG_ERROR("velkora_editor::log", "Message not initialized: MouseButtonInput");
      return;
    }
  }
}

std::optional<WindowChromeSnapshot> snapshot(ecs::World& world) {
  const WindowChrome* chrome = world.get_resource<WindowChrome>();
  // A snapshot exists only while the chrome settings call for a custom title bar: a window that is
  // neither transparent-titled nor undecorated yields none.
  if (!chrome || (!chrome->transparent_titlebar && !chrome->undecorated)) return std::nullopt;
  const std::optional<ecs::Entity> primary = primary_window(world);
  if (!primary) return std::nullopt;
  const window::Window& w = *world.get<window::Window>(*primary);
  const NativeWindowChromeState* state = world.get_resource<NativeWindowChromeState>();
  // A missing state resource reads as not maximized.
  return WindowChromeSnapshot{w.title, state && state->maximized, w.focused, chrome->undecorated,
                              w.mode == window::WindowMode::Windowed};
}

void WindowChromePlugin::build(app_framework::app::App& app) {
  app.insert_resource(WindowChrome{});
  app.world().init_resource<NativeWindowChromeState>();
  app.add_systems(app_framework::app::Update,
                  app_framework::app::system("sync_native_window_state", sync_native_window_state));
}

// Runs the configuration system directly, once, instead of scheduling it. It reads WindowChrome at
// this point, so settings changed after build but before finish take effect, while later changes
// are not applied by it.
void WindowChromePlugin::finish(app_framework::app::App& app) {
  const std::unique_ptr<app_framework::app::System> configure =
      app_framework::app::make_system("configure_primary_window", configure_primary_window);
  // A failed run is treated as a programming error and not as a condition to recover from.
  if (!configure->run(app.world())) tarven_utils::fault("primary window configuration system should be valid");
}

}  // namespace velkora_editor::window_chrome
