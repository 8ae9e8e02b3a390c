/*
 * Feeds key, mouse button and window focus messages into an app and checks the ButtonInput state
 * that InputPlugin derives from them. The order matters: messages are written first, an update
 * applies them, and only then is the resource read. A press lasts until its release or the loss of
 * focus, while the "just" states hold for one frame. One test drives ButtonInput directly, without
 * an app.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::input;

// Messages wait for the next update, so several calls before one update fall into the same frame,
// in call order. The text is "a" whatever the key; the tests look only at key and state.
void send_key(app::App& app, KeyCode key, ButtonState state) {
  app.world().resource<ecs::Messages<KeyboardInput>>().write({key, std::string("a"), state, {}});
}

// One row of the table below: what is written before an update and the three flags expected after
// it.
struct KeyFrame {
  std::vector<ButtonState> messages;  // this frame's messages for KeyA, in order
  bool pressed, just_pressed, just_released;
};

TEST(Input, AKeyIsJustPressedInOneFrameHeldUntilReleasedThenJustReleased) {
  using enum ButtonState;
  const std::vector<KeyFrame> frames = {
      {{}, false, false, false},
      {{Pressed}, true, true, false},
      {{}, true, false, false},
      {{Pressed}, true, false, false},  // key repeat: no new press
      {{Released}, false, false, true},
      {{}, false, false, false},
      {{Released}, false, false, false},  // a release of a free key changes nothing
      {{Pressed, Released}, false, true, true},  // a tap within one frame shows both
  };
  // One app runs through all the rows, so each starts from the state the row before it left and
  // they cannot be reordered: the press in frame 3 is a repeat only because frame 1 pressed the
  // key.
  app::App app;
  app.add_plugins(InputPlugin{});
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (ButtonState s : frames[i].messages) send_key(app, KeyCode::KeyA, s);
    app.update();
    const auto& keys = app.world().resource<ButtonInput<KeyCode>>();
    EXPECT_EQ(keys.pressed(KeyCode::KeyA), frames[i].pressed) << "frame " << i;
    EXPECT_EQ(keys.just_pressed(KeyCode::KeyA), frames[i].just_pressed) << "frame " << i;
    EXPECT_EQ(keys.just_released(KeyCode::KeyA), frames[i].just_released) << "frame " << i;
    EXPECT_FALSE(keys.pressed(KeyCode::KeyB));
  }
}

TEST(Input, MouseButtonsFollowTheirMessagesAndUpdateSeesThemAfterTheInputSet) {
  app::App app;
  app.add_plugins(InputPlugin{});
  std::vector<bool> seen;
  // Ordered after InputSystem so that the reader sees this frame's messages already applied.
  // Without that order it could run first and record false in the frame of the press.
  app.add_systems(app::PreUpdate, app::system("reader", [&](app::Res<ButtonInput<MouseButton>> b) {
                                    seen.push_back(b->just_pressed(MouseButton::Left));
                                  }).after(InputSystem));
  app.world().resource<ecs::Messages<MouseButtonInput>>().write({MouseButton::Left, ButtonState::Pressed, {}});
  app.update();
  // Taken once and read again after the second update, so the test relies on the plugin changing
  // the resource in place.
  const auto& buttons = app.world().resource<ButtonInput<MouseButton>>();
  EXPECT_TRUE(buttons.pressed(MouseButton::Left));
  EXPECT_FALSE(buttons.pressed(MouseButton::Right));
  app.world().resource<ecs::Messages<MouseButtonInput>>().write({MouseButton::Left, ButtonState::Released, {}});
  app.update();
  EXPECT_TRUE(buttons.just_released(MouseButton::Left));
  // One entry per update: true in the frame of the press, false in the frame of the release.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Input, LosingTheFocusReleasesTheHeldKeys) {
  app::App app;
  app.add_plugins(InputPlugin{});
  send_key(app, KeyCode::KeyA, ButtonState::Pressed);
  app.update();
  // Gaining the focus is tried first, while the key is held, so that treating every focus message
  // as a release would fail here.
  app.world().resource<ecs::Messages<window::WindowFocused>>().write({{}, true});
  app.update();
  EXPECT_TRUE(app.world().resource<ButtonInput<KeyCode>>().pressed(KeyCode::KeyA)) << "gaining the focus keeps them";
  app.world().resource<ecs::Messages<window::WindowFocused>>().write({{}, false});
  app.update();
  const auto& keys = app.world().resource<ButtonInput<KeyCode>>();
  // No release message was written for KeyA: the focus loss alone ends the press, and it still
  // shows as just released in that frame.
  EXPECT_FALSE(keys.pressed(KeyCode::KeyA));
  EXPECT_TRUE(keys.just_released(KeyCode::KeyA));
}

TEST(Input, ReleaseAllReleasesEveryHeldButton) {
  ButtonInput<KeyCode> keys;
  keys.press(KeyCode::KeyA);
  keys.press(KeyCode::ShiftLeft);
  // The keys stay held through clear(): release_all still finds both and reports them as just
  // released.
  keys.clear();
  keys.release_all();
  EXPECT_TRUE(keys.get_pressed().empty());
  EXPECT_EQ(keys.get_just_released(), (std::set<KeyCode>{KeyCode::KeyA, KeyCode::ShiftLeft}));
}

/// A shortcut's modifier counts as it was when the key went down: a chord pressed and let
/// go within one frame is seen, a modifier pressed after the key is not.
TEST(Input, AKeyIsJustPressedWhileTheKeysHeldAtItsPress) {
  struct Case {
    const char* what;
    std::vector<std::pair<KeyCode, ButtonState>> frame;
    bool chord;
  };
  using enum ButtonState;
  const Case cases[] = {
      {"Control, E down and up, Control up", {{KeyCode::ControlLeft, Pressed}, {KeyCode::KeyE, Pressed},
                                               {KeyCode::KeyE, Released}, {KeyCode::ControlLeft, Released}}, true},
      {"E, then Control", {{KeyCode::KeyE, Pressed}, {KeyCode::ControlLeft, Pressed}}, false},
      {"right Control and E", {{KeyCode::ControlRight, Pressed}, {KeyCode::KeyE, Pressed}}, false},
      {"Control down and up, then E", {{KeyCode::ControlLeft, Pressed}, {KeyCode::ControlLeft, Released},
                                        {KeyCode::KeyE, Pressed}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each case, because some cases end with keys still held, which would leak into
    // the next.
    app::App app;
    app.add_plugins(InputPlugin{});
    for (const auto& [key, state] : c.frame) send_key(app, key, state);
    app.update();
    // The state at the end of the frame cannot give this answer: the first case ends with neither
    // key held and expects true, the second with both held and expects false.
    EXPECT_EQ(app.world().resource<ButtonInput<KeyCode>>().just_pressed_while(KeyCode::KeyE, KeyCode::ControlLeft), c.chord);
    // No messages this time: the chord, like just_pressed, lasts a single frame.
    app.update();
    EXPECT_FALSE(app.world().resource<ButtonInput<KeyCode>>().just_pressed_while(KeyCode::KeyE, KeyCode::ControlLeft))
        << "a frame later";
  }
}

}  // namespace
