/*
 * Feeds six records to the log panel through its queue, checks how they are laid out and rendered,
 * then types a filter with real key events and checks what remains. Records go from the queue into
 * the panel's state while frames run, and the test reads that state to learn when a click or typed
 * text has arrived. Each screenshot is taken with the pointer parked away from the pane and the
 * filter field without the keyboard, so neither hover nor a blinking cursor can change the
 * picture.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "velkora_editor_testing/editor_window.hpp"
#include "tarven_log/sink/log_record.hpp"
#include "velkora_editor/log/log_panel.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;
namespace {

namespace af = app_framework;
namespace log = velkora_editor::log;
using tarven_log::Level;

tarven_log::sink::LogRecord record(Level level, std::string message, std::string fields = {}) {
  // The factory gets the message alone, so the fields are added afterwards as one ready-made text
  // such as "joint = 3".
  tarven_log::sink::LogRecord r = tarven_log::sink::LogRecord::synthetic(level, "app", std::move(message));
  r.fields = std::move(fields);
  return r;
}

TEST(LogPanelRender, ARecordPerLevelAndAWrappedOneBeforeAndAfterAFilterIsTyped) {
  af::app::App app;
  const af::ecs::Entity primary = add_editor_window(app, "log panel render test");
  app.insert_resource(log::AppLogResource{std::make_shared<log::PanelQueue>(100), std::nullopt, std::nullopt});
  velkora_editor::view::register_view<log::LogPanel>(app);
  // The lowest level has to be let through, or the Debug and Trace records would be missing from
  // the six expected below. The view is registered first, as the test does not insert this state
  // itself.
  app.world().resource<log::LogPanelState>().min_level = Level::Trace;
  log::PanelQueue& queue = *app.world().resource<log::AppLogResource>().queue;
  queue.force_push(record(Level::Error, "motor stalled", "joint = 3"));
  queue.force_push(record(Level::Warn, "contact buffer nearly full"));
  queue.force_push(record(Level::Info, "scene loaded", "bodies = 12"));
  // With an empty message, this record can match the filter through its fields alone.
  queue.force_push(record(Level::Debug, "", "joint = 7 torque = 0.25"));
  queue.force_push(record(Level::Trace, "island solved in 3 sweeps"));
  // The filter word stands at the very end, so in the wrapped record the match falls on the second
  // row.
  queue.force_push(record(Level::Info,
                          "a long line that the panel wraps at the width of its pane, so that it takes two rows, ending with joint"));
  add_view_pane(app, primary, log::LogPanel::identity);

  for (int i = 0; i < 3; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  const std::optional<unsigned long> xid = af::window::glfw::x11_window(app.world(), primary);
  ASSERT_TRUE(xid);
  ASSERT_EQ(app_framework_testing::xdotool({"windowfocus", "--sync", std::to_string(*xid)}), 0);
  const auto move = [&](int x, int y) {
    ASSERT_EQ(app_framework_testing::xdotool(
                  {"mousemove", "--window", std::to_string(*xid), "--sync", std::to_string(x), std::to_string(y)}),
              0);
  };
  // Parks the pointer near the window's lower right corner; the two frames after it let the panel
  // draw without hover.
  move(630, 470);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);

  // The explicit return type hands out a reference; without it each call would copy the whole
  // state. Fetching it anew shows what the latest frame left.
  const auto state = [&]() -> const log::LogPanelState& { return app.world().resource<log::LogPanelState>(); };
  ASSERT_EQ(state().visible.size(), 6u);
  // Index 5 is the long record, pushed last. Its galley is dereferenced, so frames must have laid
  // the text out before this point.
  ASSERT_EQ(state().entries[5].galleys.message->galley->lines.size(), 2u) << "the long record wraps once";
  const auto check = [&](const af::image::Image& shot, const std::string& golden) {
    EXPECT_TRUE(app_framework_testing::matches_golden(shot, "velkora-editor", golden));
    // Outside the pane the clear colour; inside, below the rows, the panel fill.
    EXPECT_EQ(pixel(shot, 10, 10), (Rgb{10, 10, 10})) << golden;
    EXPECT_EQ(pixel(shot, 300, 400), (Rgb{20, 20, 20})) << golden;
    EXPECT_EQ(pixel(shot, 45, 435), (Rgb{20, 20, 20})) << golden;
  };
  const std::optional<af::image::Image> all = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(all);
  check(*all, "log_panel");

  // The filter field fills the toolbar's right end: a click there, then typed text.
  move(560, 58);
  ASSERT_EQ(app_framework_testing::xdotool({"click", "1"}), 0);
  // Keys typed before the field owns the keyboard would not reach it, so the typing waits for the
  // focus.
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return app.world().resource<af::gui::GuiWantsInput>().wants_keyboard; }));
  ASSERT_EQ(app_framework_testing::xdotool({"type", "--delay", "30", "joint"}), 0);
  // Compares the whole word, so a frame that has read just "join" does not end the wait.
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return state().filter == "joint"; }));
  // A click below the rows takes the keyboard from the field, whose cursor blinks.
  move(300, 400);
  ASSERT_EQ(app_framework_testing::xdotool({"click", "1"}), 0);
  ASSERT_TRUE(app_framework_testing::frames_until(
      app, [&] { return !app.world().resource<af::gui::GuiWantsInput>().wants_keyboard; }));
  move(630, 470);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  // Of six records, "joint = 3", "joint = 7 torque = 0.25" and the long message contain the word;
  // the Warn, scene and island records do not. The count of 3 therefore needs the filter to search
  // both messages and fields.
  EXPECT_EQ(state().visible.size(), 3u) << "the fields of the first and the fourth, the message of the last";
  const std::optional<af::image::Image> filtered = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(filtered);
  // The same sample points hold here, since fewer rows leave them below the text as before.
  check(*filtered, "log_panel_filtered");

  expect_no_validation_errors(app);
}

}  // namespace
}  // namespace velkora_editor_test
