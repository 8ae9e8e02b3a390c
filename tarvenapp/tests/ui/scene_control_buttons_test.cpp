// The toolbar's reset and reload buttons and their left-Control shortcuts, keys and
// clicks injected, over a model compiled from a file so that a reload has something to do.

#include "tarvenapp/ui/scene_controls/scene_control_buttons.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "velkora_editor_testing/gui_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/io/vsd/vsd_loader_plugin.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::ui::scene_controls {
namespace {

namespace af = app_framework;
using af::input::ButtonState;
using af::input::KeyCode;

// The text before each message is the log target and level. kReload stops before the path, so it
// matches whichever file the model came from.
constexpr const char* kReset = "tarvenapp::command|info|Resetting all scenes";
constexpr const char* kReload = "tarvenapp::command|info|Reloading model file: ";

// A headless app whose panel draws just the scene buttons over one world. Tests inject keys or
// clicks and then count log lines to learn which commands ran.
struct ControlsApp : velkora_editor_testing::GuiApp {
  ControlsApp()
      : GuiApp([](af::app::App& app) {
          app.insert_resource(tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"), 1));
          app.add_plugins(tarvenapp::io::vsd::VsdLoaderPlugin{});
        }) {
    *panel = [origin = origin](af::ecs::World& world) {
      *origin = ImGui::GetCursorScreenPos();
      // A new SceneControlButtons is drawn each frame, so a shortcut cannot rely on anything
      // remembered in the object from the frame before.
      SceneControlButtons{}.draw(world);
    };
    // One frame runs here so that origin holds a real screen position before a test asks where the
    // reset button is.
    app.update();
  }

  /// Key changes delivered together in the next frame.
  void keys(const std::vector<std::pair<KeyCode, ButtonState>>& changes, bool run_frame = true) {
    // The changes are written in the order given, and that order matters within a frame: Control
    // down, Control up, then E must not fire.
    auto& messages = app.world().resource<af::ecs::Messages<af::input::KeyboardInput>>();
    for (const auto& [key, state] : changes) messages.write({key, std::monostate{}, state, window});
    if (run_frame) app.update();
  }
  /// Inside the reset button, the toolbar's first.
  ImVec2 reset_button() const { return ImVec2(origin->x + 4, origin->y + 4); }

  // Top left of the panel's content, rewritten by the draw callback in each frame. It is
  // initialised before the constructor's body runs, so the callback can copy the pointer there and
  // share the value with reset_button.
  std::shared_ptr<ImVec2> origin = std::make_shared<ImVec2>();
};

TEST(SceneControlButtons, TheShortcutsFireOnceOnTheFrameTheirKeyGoesDownWithLeftControl) {
  struct Case {
    const char* name;
    // The outer list is frames and the inner one the changes delivered in that frame. An empty
    // inner list is a frame without key events, which would expose a shortcut that repeats while
    // its key is held.
    std::vector<std::vector<std::pair<KeyCode, ButtonState>>> frames;
    int resets;
    int reloads;
  };
  const auto down = ButtonState::Pressed, up = ButtonState::Released;
  const Case cases[] = {
      {"left Control, then E held for frames", {{{KeyCode::ControlLeft, down}}, {{KeyCode::KeyE, down}}, {}, {}}, 1, 0},
      {"left Control, E down and up, Control up, all in one frame",
       {{{KeyCode::ControlLeft, down}, {KeyCode::KeyE, down}, {KeyCode::KeyE, up}, {KeyCode::ControlLeft, up}}, {}},
       1, 0},
      {"left Control down and up, then E, in one frame",
       {{{KeyCode::ControlLeft, down}, {KeyCode::ControlLeft, up}, {KeyCode::KeyE, down}}, {}}, 0, 0},
      {"E first, then left Control", {{{KeyCode::KeyE, down}}, {{KeyCode::ControlLeft, down}}, {}}, 0, 0},
      {"right Control and E", {{{KeyCode::ControlRight, down}, {KeyCode::KeyE, down}}}, 0, 0},
      {"Alt and E", {{{KeyCode::AltLeft, down}, {KeyCode::KeyE, down}}}, 0, 0},
      {"left Control and R", {{{KeyCode::ControlLeft, down}, {KeyCode::KeyR, down}}}, 0, 1},
  };
  for (const Case& c : cases) {
    // Each case gets its own app, so keys left down by one case cannot affect the next. The log
    // capture starts after the constructor's frame.
    ControlsApp app;
    const tarven_log_testing::LogCapture log;
    for (const auto& frame : c.frames) app.keys(frame);
    EXPECT_EQ(tarvenapp_test::count_of(log.text(), kReset), c.resets) << c.name << "\n" << log.text();
    EXPECT_EQ(tarvenapp_test::count_of(log.text(), kReload), c.reloads) << c.name << "\n" << log.text();
  }
}

TEST(SceneControlButtons, BothShortcutsInOneFrameResetThenReload) {
  ControlsApp app;
  const tarven_log_testing::LogCapture log;
  app.keys({{KeyCode::ControlLeft, ButtonState::Pressed}, {KeyCode::KeyE, ButtonState::Pressed},
            {KeyCode::KeyR, ButtonState::Pressed}});
  const std::string text = log.text();
  ASSERT_EQ(tarvenapp_test::count_of(text, kReset), 1) << text;
  ASSERT_EQ(tarvenapp_test::count_of(text, kReload), 1) << text;
  // Both counts are asserted first because find gives npos for a missing line: a reset without a
  // reload would otherwise pass this comparison.
  EXPECT_LT(text.find(kReset), text.find(kReload));
}

TEST(SceneControlButtons, AClickWithTheShortcutInTheSameFrameResetsOnce) {
  ControlsApp app;
  app.move_to(app.reset_button());
  // Control goes down in a frame of its own and stays down, so E is the one key change the release
  // frame still needs.
  app.keys({{KeyCode::ControlLeft, ButtonState::Pressed}});
  const tarven_log_testing::LogCapture log;
  // ImGui reports the click on the release, so the release frame carries Control + E too.
  app.app.world().resource<af::ecs::Messages<af::input::MouseButtonInput>>().write(
      {af::input::MouseButton::Left, ButtonState::Pressed, app.window});
  app.app.update();
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), kReset), 0) << "a press alone is no click";
  app.app.world().resource<af::ecs::Messages<af::input::MouseButtonInput>>().write(
      {af::input::MouseButton::Left, ButtonState::Released, app.window});
  // The queued mouse release and E reach the same update, so the button and the shortcut both ask
  // for a reset. A single log line shows that the two requests are merged.
  app.keys({{KeyCode::KeyE, ButtonState::Pressed}});
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), kReset), 1) << log.text();
}

TEST(SceneControlButtons, AClickAloneResets) {
  ControlsApp app;
  const tarven_log_testing::LogCapture log;
  app.click(app.reset_button());
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), kReset), 1) << log.text();
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), kReload), 0) << log.text();
}

TEST(SceneControlButtons, WithoutTheKeyboardStateDrawingFaults) {
  ControlsApp app;
  // Removed after the constructor has drawn its frame, so the fault comes from the update below
  // and not from setting up the app.
  app.app.world().remove_resource<af::input::ButtonInput<KeyCode>>();
  try {
    app.app.update();
    // Reached when update returns normally, so drawing on without the keyboard state counts as a
    // failure.
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "scene control system params should be valid");
  }
}

}  // namespace
}  // namespace tarvenapp::ui::scene_controls
