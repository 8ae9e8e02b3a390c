/*
 * Tests the play, stop, pause and step controls. Both routes to them are used: EditorAppCtrlParams
 * inside a system and EditorApp directly on a world. PlaybackApp starts from a given state and
 * records the events that its observers receive; a table then runs one action per row and compares
 * the Editor resource, events, log text, return value and window update modes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/window/update_mode.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/events.hpp"
#include "velkora_editor/editor/update_modes.hpp"
#include "velkora_editor/toolbar/playback.hpp"

namespace velkora_editor_test {
namespace {

namespace af = app_framework;
namespace ecs = af::ecs;
using velkora_editor::editor::Editor;
using velkora_editor::editor::PlayState;
using velkora_editor::toolbar::EditorApp;
using velkora_editor::toolbar::EditorAppCtrlParams;
namespace event = velkora_editor::event;

// Turns all five fields into one string, so a mismatch shows the whole mode at once.
std::string describe(const af::window::UpdateMode& m) {
  return fmt::format("continuous {} wait {} ns user {} window {} device {}", m.continuous, m.wait.count(),
                     m.react_to_user_events, m.react_to_window_events, m.react_to_device_events);
}

/// An app with Editor in (state, paused) and an update mode that is neither of the
/// editor's, and the events triggered on it in order.
struct PlaybackApp {
  PlaybackApp(PlayState state, bool paused) {
    Editor editor;
    editor.play_state = state;
    editor.paused = paused;
    app.insert_resource(std::move(editor));
    app.insert_resource(af::window::WindowLoopSettings::game());
    ecs::World& world = app.world();
    // The observers hold their own share of the list, so it stays alive for as long as the app can
    // still trigger them.
    ecs::add_observer<event::PlayStateChanged>(world, [e = events](const ecs::Trigger<event::PlayStateChanged>& t, ecs::Commands&) {
      e->push_back(fmt::format("PlayStateChanged({})", velkora_editor::editor::debug_text(t.event.state)));
    });
    ecs::add_observer<event::PauseStateChanged>(world, [e = events](const ecs::Trigger<event::PauseStateChanged>& t, ecs::Commands&) {
      e->push_back(fmt::format("PauseStateChanged({})", t.event.paused));
    });
    ecs::add_observer<event::StepNextFrame>(
        world, [e = events](const ecs::Trigger<event::StepNextFrame>&, ecs::Commands&) { e->push_back("StepNextFrame"); });
  }

  /// Runs `f` with the control parameter in a system of its own; what f returned.
  bool with_params(std::function<bool(EditorAppCtrlParams&)> f) {
    // Shared between the system's lambda, which may be copied into the system, and this function,
    // which reads it after the run. It stays false if the system never ran.
    auto result = std::make_shared<bool>(false);
    const std::unique_ptr<af::app::System> system = af::app::make_system(
        "playback", [f, result](EditorAppCtrlParams params) { *result = f(params); });
    // A false result here would mean that the system did not run. Callers look at the event list
    // straight after, so the events f triggers have to be delivered by the time run returns.
    EXPECT_TRUE(system->run(app.world()));
    return *result;
  }

  const Editor& editor() { return app.world().resource<Editor>(); }
  std::string update_mode() {
    const auto& s = app.world().resource<af::window::WindowLoopSettings>();
    return describe(s.focused_mode) + " / " + describe(s.unfocused_mode);
  }

  af::app::App app;
  std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
};

// Takes the expected modes from loop_settings itself, so the table checks that the right state's
// settings were applied; TheTwoUpdateModesHoldTheirFields pins the actual values.
std::string modes_of(PlayState state) {
  const af::window::WindowLoopSettings s = velkora_editor::editor::loop_settings(state);
  return describe(s.focused_mode) + " / " + describe(s.unfocused_mode);
}

TEST(Playback, EveryTransitionWithItsEventsLogLinesAndUpdateMode) {
  // invert_play_state gives no result of its own, so the lambda returns true to fit the table's
  // signature. In those rows the result column proves nothing beyond the system having run.
  const auto invert_play = [](PlaybackApp& a) {
    return a.with_params([](EditorAppCtrlParams& p) { p.invert_play_state(); return true; });
  };
  const auto stop = [](PlaybackApp& a) { return a.with_params([](EditorAppCtrlParams& p) { return p.stop_play(); }); };
  const auto invert_pause = [](PlaybackApp& a) {
    return a.with_params([](EditorAppCtrlParams& p) { p.invert_pause_state(); return true; });
  };
  const auto next_frame = [](PlaybackApp& a) { return EditorApp(a.app.world()).next_frame(); };
  const auto world_invert_play = [](PlaybackApp& a) { EditorApp(a.app.world()).invert_play_state(); return true; };
  // The fixture starts with these settings, so finding them again afterwards shows that an action
  // left the update mode alone.
  const af::window::WindowLoopSettings game = af::window::WindowLoopSettings::game();
  const std::string untouched = describe(game.focused_mode) + " / " + describe(game.unfocused_mode);
  struct Case {
    const char* name;
    PlayState from;
    bool paused;
    std::function<bool(PlaybackApp&)> action;
    PlayState to;
    bool to_paused;
    std::vector<std::string> events;
    std::string log;
    bool result;
    std::string update_mode;
  };
  // Prefix of a captured line: target, level, then the message.
  const std::string info = "velkora_editor::log|info|";
  // Playing and stopping leave `paused` as it was and switch the update mode; pausing works in
  // Editor too and leaves the mode alone. Stepping an unpaused game pauses it first, so
  // PauseStateChanged(true) comes before StepNextFrame, and neither is logged. Stop and step in
  // Editor return false and change nothing.
  const Case cases[] = {
      {"play from Editor", PlayState::Editor, true, invert_play, PlayState::Playing, true,
       {"PlayStateChanged(Playing)"}, info + "Editor play state changed to Playing\n", true, modes_of(PlayState::Playing)},
      {"play from Editor through EditorApp", PlayState::Editor, false, world_invert_play, PlayState::Playing, false,
       {"PlayStateChanged(Playing)"}, info + "Editor play state changed to Playing\n", true, modes_of(PlayState::Playing)},
      {"play while playing", PlayState::Playing, false, invert_play, PlayState::Editor, false,
       {"PlayStateChanged(Editor)"}, info + "Editor play state changed to Editor\n", true, modes_of(PlayState::Editor)},
      {"stop while playing", PlayState::Playing, true, stop, PlayState::Editor, true, {"PlayStateChanged(Editor)"},
       info + "Editor stopped playing.\n", true, modes_of(PlayState::Editor)},
      {"stop in Editor", PlayState::Editor, false, stop, PlayState::Editor, false, {}, "", false, untouched},
      {"pause in Editor", PlayState::Editor, false, invert_pause, PlayState::Editor, true, {"PauseStateChanged(true)"},
       info + "Editor pause state changed to true\n", true, untouched},
      {"unpause while playing", PlayState::Playing, true, invert_pause, PlayState::Playing, false,
       {"PauseStateChanged(false)"}, info + "Editor pause state changed to false\n", true, untouched},
      {"step while playing", PlayState::Playing, false, next_frame, PlayState::Playing, true,
       {"PauseStateChanged(true)", "StepNextFrame"}, "", true, untouched},
      {"step while paused", PlayState::Playing, true, next_frame, PlayState::Playing, true, {"StepNextFrame"}, "", true,
       untouched},
      {"step in Editor", PlayState::Editor, false, next_frame, PlayState::Editor, false, {}, "", false, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaybackApp app(c.from, c.paused);
    // Created after the app, so the text holds what the action logged and nothing from setting up.
    tarven_log_testing::LogCapture log;
    EXPECT_EQ(c.action(app), c.result);
    EXPECT_EQ(app.editor().play_state, c.to);
    EXPECT_EQ(app.editor().paused, c.to_paused);
    EXPECT_EQ(*app.events, c.events);
    EXPECT_EQ(log.text(), c.log);
    EXPECT_EQ(app.update_mode(), c.update_mode);
  }
}

// The first call has already returned the state to Editor, so the second finds nothing to stop and
// sends no event.
TEST(Playback, StopPlayTwiceReturnsTrueThenFalseWithOneEvent) {
  PlaybackApp app(PlayState::Playing, false);
  EXPECT_TRUE(app.with_params([](EditorAppCtrlParams& p) { return p.stop_play(); }));
  EXPECT_FALSE(app.with_params([](EditorAppCtrlParams& p) { return p.stop_play(); }));
  EXPECT_EQ(*app.events, std::vector<std::string>{"PlayStateChanged(Editor)"});
}

// In Editor the loop waits up to 5 s when focused and 60 s when not, waking early for the events
// marked true. While playing it runs continuously when focused and otherwise waits 16666667 ns, a
// sixtieth of a second rounded up.
TEST(Playback, TheTwoUpdateModesHoldTheirFields) {
  EXPECT_EQ(modes_of(PlayState::Editor),
            "continuous false wait 5000000000 ns user true window true device true / "
            "continuous false wait 60000000000 ns user true window true device false");
  EXPECT_EQ(modes_of(PlayState::Playing),
            "continuous true wait 0 ns user true window true device false / "
            "continuous false wait 16666667 ns user true window true device false");
}

TEST(Playback, WithoutEditorTheControlIsRefused) {
  af::app::App app;
  // The window settings are present, which leaves the Editor resource as the one thing missing.
  app.insert_resource(af::window::WindowLoopSettings{});
  try {
    EditorApp(app.world()).invert_play_state();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "editor control params should be valid");
  }
  try {
    // The message differs from the one above because the two calls fail at different points:
    // inverting is stopped when its control parameters are validated, stepping when the Editor
    // resource is looked up.
    EditorApp(app.world()).next_frame();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Resource does not exist: velkora_editor::editor::Editor");
  }
}

}  // namespace
}  // namespace velkora_editor_test
