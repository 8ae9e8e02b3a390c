/*
 * Switches the primary window between borderless fullscreen and windowed mode on F11. The
 * placement to return to lives in a system-local optional that is filled on entering fullscreen
 * and emptied on leaving.
 */
#include "tarvenapp/fullscreen/fullscreen_plugin.hpp"

#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/window/window.hpp"

namespace tarvenapp::fullscreen {

namespace af = app_framework;

namespace {

/// Where the window was before it went fullscreen: the shell reports the monitor's size
/// and origin meanwhile, so leaving fullscreen puts these back.
struct WindowedPlacement {
  af::window::WindowResolution resolution;
  std::optional<af::window::Position> position;
};

void toggle_fullscreen(af::app::Res<af::input::ButtonInput<af::input::KeyCode>> keys,
                       af::ecs::Query<af::ecs::Mut<af::window::Window>, af::ecs::With<af::window::PrimaryWindow>> windows,
                       af::app::Local<std::optional<WindowedPlacement>> windowed) {
  // `just_pressed` reacts to the press and not to the key being held, which would toggle again on
  // every run. The count is checked first because `single()` needs exactly one match.
  if (!keys->just_pressed(af::input::KeyCode::F11) || windows.count() != 1) return;
  auto [window] = windows.single();
  if (window.read().mode == af::window::WindowMode::BorderlessFullscreen) {
    window->mode = af::window::WindowMode::Windowed;
    // Empty when this system did not make the window fullscreen, for instance if it started that
    // way; then only the mode changes.
    if (*windowed) {
      window->resolution = (*windowed)->resolution;
      window->position = (*windowed)->position;
      windowed->reset();
    }
    return;
  }
  *windowed = WindowedPlacement{window.read().resolution, window.read().position};
  // Set after the placement is stored, while resolution and position are still the windowed ones.
  window->mode = af::window::WindowMode::BorderlessFullscreen;
}

}  // namespace

void FullscreenPlugin::build(af::app::App& app) {
  app.add_systems(af::app::Update, af::app::system("tarvenapp::fullscreen::toggle_fullscreen", &toggle_fullscreen));
}

}  // namespace tarvenapp::fullscreen
