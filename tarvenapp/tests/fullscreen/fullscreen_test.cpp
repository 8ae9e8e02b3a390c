// F11 on the primary window, with keys injected as the shell's messages.

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/window/window.hpp"
#include "tarvenapp/fullscreen/fullscreen_plugin.hpp"

namespace tarvenapp::fullscreen {
namespace {

namespace af = app_framework;
using af::input::ButtonState;
using af::window::WindowMode;

// An app of the input plugin and the plugin under test, driven by hand: add_window spawns a window
// entity, frame sends at most one key message and runs one update, and mode reads the outcome back
// from the window component.
struct F11App {
  F11App() {
    app.add_plugins(af::input::InputPlugin{});
    app.add_plugins(FullscreenPlugin{});
  }
  // Each window gets the same size and position, which are the values the restore test expects
  // back. Only the marker component makes a window primary, so a test may have none or several.
  af::ecs::Entity add_window(bool primary) {
    af::window::Window window;
    window.resolution = af::window::WindowResolution::logical(1280, 720);
    window.position = af::window::Position{40, 30};
    const af::ecs::Entity entity = app.world().spawn(std::move(window));
    if (primary) app.world().insert(entity, af::window::PrimaryWindow{});
    return entity;
  }
  /// One frame with F11 sent in `state` (none: no key at all).
  void frame(std::optional<ButtonState> state, af::ecs::Entity window) {
    // The message has to be written before the update for this frame's systems to read it. With no
    // state nothing is sent, not even a release, so a key that was down stays down.
    if (state)
      app.world().resource<af::ecs::Messages<af::input::KeyboardInput>>().write(
          {af::input::KeyCode::F11, std::monostate{}, *state, window});
    app.update();
  }
  WindowMode mode(af::ecs::Entity window) { return app.world().get<af::window::Window>(window)->mode; }
  af::app::App app;
};

TEST(ToggleFullscreen, PressTogglesAndTheSecondPressRestoresTheWindowedPlacement) {
  F11App f11;
  const af::ecs::Entity window = f11.add_window(true);
  f11.frame(ButtonState::Pressed, window);
  EXPECT_EQ(f11.mode(window), WindowMode::BorderlessFullscreen);
  // The shell reports the monitor's size and origin while fullscreen.
  auto reported = f11.app.world().get_mut<af::window::Window>(window).value();
  // Overwriting the size and position gives the restore something to undo: without this the window
  // would still hold 720 and (40, 30), and the checks below would pass even if nothing were saved.
  reported->resolution = af::window::WindowResolution::logical(1280, 800);
  reported->position = af::window::Position{0, 0};
  // The release makes the next press a new one. Without it the second press would count as a
  // repeat of a held key and leave the window fullscreen.
  f11.frame(ButtonState::Released, window);
  f11.frame(ButtonState::Pressed, window);
  const af::window::Window& back = *f11.app.world().get<af::window::Window>(window);
  EXPECT_EQ(back.mode, WindowMode::Windowed);
  EXPECT_EQ(back.resolution.physical_width, 1280U);
  EXPECT_EQ(back.resolution.physical_height, 720U);
  EXPECT_EQ(back.position, (af::window::Position{40, 30}));
}

TEST(ToggleFullscreen, AHeldKeyTogglesOnce) {
  F11App f11;
  const af::ecs::Entity window = f11.add_window(true);
  // Key repeat sends the press again while the key is held.
  for (int frame = 0; frame < 5; ++frame) f11.frame(ButtonState::Pressed, window);
  // A frame without a message, while the key is still down. A toggle driven by the held state
  // would fire here for the sixth time and end in Windowed.
  f11.frame(std::nullopt, window);
  EXPECT_EQ(f11.mode(window), WindowMode::BorderlessFullscreen);
}

TEST(ToggleFullscreen, NeedsExactlyOnePrimaryWindow) {
  struct Case {
    const char* name;
    int primaries;
  };
  for (const Case& c : {Case{"headless", 0}, Case{"two primaries", 2}}) {
    F11App f11;
    // The plain window exists in both cases and is the one the key message names, so with no
    // primary there is still a window that could toggle by mistake.
    const af::ecs::Entity plain = f11.add_window(false);
    std::vector<af::ecs::Entity> primaries;
    for (int i = 0; i < c.primaries; ++i) primaries.push_back(f11.add_window(true));
    f11.frame(ButtonState::Pressed, plain);
    EXPECT_EQ(f11.mode(plain), WindowMode::Windowed) << c.name;
    // With no primaries this loop has nothing to check, and the check of the plain window carries
    // the case.
    for (af::ecs::Entity primary : primaries) EXPECT_EQ(f11.mode(primary), WindowMode::Windowed) << c.name;
  }
}

}  // namespace
}  // namespace tarvenapp::fullscreen
