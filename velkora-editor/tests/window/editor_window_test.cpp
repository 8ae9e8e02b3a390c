#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "velkora_editor_testing/editor_window.hpp"
#include "velkora_editor_testing/tab_geometry.hpp"
#include "support/workspace_app.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/events.hpp"
#include "velkora_editor/editor/velkora_editor_plugin.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"
#include "velkora_editor/window_chrome/window_chrome.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;
namespace {

namespace af = app_framework;
namespace ecs = af::ecs;
namespace chrome = velkora_editor::window_chrome;
namespace event = velkora_editor::event;
using velkora_editor::editor::Editor;
using velkora_editor::editor::PlayState;

/// What the editor drew and announced.
struct Seen {
  std::map<af::tiles::TileId, ImVec2> tabs;
  ImVec2 restore_button;
  int play_changes = 0, pause_changes = 0, steps = 0;
};

/// A text field in the toolbar strip that takes the keyboard focus when asked to.
struct TextFieldItem final : velkora_editor::toolbar::EditorToolbarItem {
  static inline std::string text;
  static inline bool take_focus = false;
  std::string_view id() const override { return "test_text_field"; }
  std::string_view group() const override { return "test"; }
  void draw(ecs::World&) const override {
    if (std::exchange(take_focus, false)) ImGui::SetKeyboardFocusHere();
    char buffer[64] = {};
    text.copy(buffer, sizeof(buffer) - 1);
    if (ImGui::InputText("##text", buffer, sizeof(buffer))) text = buffer;
  }
};

/// A 640×480 editor window with one viewport and two default views (a log, and scenes
/// beside it in tabs), its loop continuous so that frames never wait.
class EditorWindow {
 public:
  explicit EditorWindow(bool undecorated, const char* title = "Velkora editor", bool text_field = false) {
    primary = add_window_with(app, title, [&](af::app::App& a) {
      a.add_plugins(velkora_editor::editor::VelkoraEditorPlugin(ws::ViewerLayout(ws::Horizontal{
          {declare_viewport(), ws::ViewerLayout(ws::Tabs{{declare<TestLog>(), declare<Recording>()}})}})));
      velkora_editor::view::register_view<TestLog>(a);
      velkora_editor::view::register_view<Recording>(a);
      if (text_field) velkora_editor::toolbar::register_editor_toolbar_item<TextFieldItem>(a);
      a.world().resource<chrome::WindowChrome>().undecorated = undecorated;
      a.insert_resource(af::window::WindowLoopSettings::game());
    });
    ecs::World& world = app.world();
    app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("record", [seen = seen](ecs::World& w) {
                                                      const Editor& editor = w.resource<Editor>();
                                                      if (editor.gui && editor.gui->workspace)
                                                        seen->tabs = tab_centres(*editor.gui->workspace, w);
                                                      // The restore button is the strip's last item.
                                                      if (const ImGuiWindow* strip = ImGui::FindWindowByName("##editor_toolbar"))
                                                        seen->restore_button = ImVec2(28, strip->DC.CursorMaxPos.y - 20);
                                                    }).after("main_gui"));
    ecs::add_observer<event::PlayStateChanged>(world, [seen = seen](const auto&, ecs::Commands&) { ++seen->play_changes; });
    ecs::add_observer<event::PauseStateChanged>(world, [seen = seen](const auto&, ecs::Commands&) { ++seen->pause_changes; });
    ecs::add_observer<event::StepNextFrame>(world, [seen = seen](const auto&, ecs::Commands&) { ++seen->steps; });
  }

  /// The first frames, then the window's X id, focused.
  void show() {
    frames(3);
    xid = *af::window::glfw::x11_window(app.world(), primary);
    ASSERT_EQ(app_framework_testing::xdotool({"windowfocus", "--sync", std::to_string(xid)}), 0);
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  }
  void move(ImVec2 at) {
    ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", std::to_string(xid), "--sync",
                                              std::to_string(int(at.x)), std::to_string(int(at.y))}),
              0);
    frames(2);
  }
  void xdo(const std::vector<std::string>& args) { ASSERT_EQ(app_framework_testing::xdotool(args), 0); }
  bool until(const std::function<bool()>& done) { return app_framework_testing::frames_until(app, done); }
  Editor& editor() { return app.world().resource<Editor>(); }

  af::app::App app;
  ecs::Entity primary;
  unsigned long xid = 0;
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

TEST(EditorWindowRender, TheDefaultAndTheUndecoratedFrameMatchTheirGoldens) {
  for (const bool undecorated : {false, true}) {
    SCOPED_TRACE(undecorated);
    EditorWindow editor(undecorated);
    editor.show();
    editor.move({600, 460});
    const std::optional<af::image::Image> shot = app_framework_testing::window_screenshot(editor.app, editor.primary);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app_framework_testing::matches_golden(*shot, "velkora-editor",
                                                      undecorated ? "editor_window_undecorated" : "editor_window"));
    // The title bar's fill, the panel colour (20, 20, 20), left of the title; the strip's below it.
    EXPECT_EQ(pixel(*shot, 20, 10), (Rgb{20, 20, 20}));
    EXPECT_EQ(pixel(*shot, 20, 300), (Rgb{20, 20, 20}));
    // The close button's cross meets at its centre (538, 17): text colour, only undecorated.
    const Rgb centre = pixel(*shot, 538, 17);
    if (undecorated) EXPECT_GT(centre[0], 100) << "the close glyph";
    else EXPECT_EQ(centre, (Rgb{20, 20, 20}));
    expect_no_validation_errors(editor.app);
  }
}

TEST(EditorWindowInput, PlaybackFromTheToolbarAndTheKeysAlsoWhileATextFieldHasTheFocus) {
  EditorWindow editor(false, "Velkora editor", true);
  editor.show();
  editor.move({28, 62});  // ▶, the strip's first button
  editor.xdo({"click", "1"});
  ASSERT_TRUE(editor.until([&] { return editor.seen->play_changes == 1; }));
  EXPECT_EQ(editor.editor().play_state, PlayState::Playing);
  TextFieldItem::take_focus = true;
  editor.frames(3);
  for (const bool paused : {true, false}) {
    editor.xdo({"key", "space"});
    ASSERT_TRUE(editor.until([&] { return editor.editor().paused == paused; }));
    editor.frames(3);
  }
  EXPECT_EQ(editor.seen->pause_changes, 2) << "one toggle per key press";
  EXPECT_EQ(TextFieldItem::text, "  ") << "the text field had the keyboard";
  editor.xdo({"key", "F10"});
  ASSERT_TRUE(editor.until([&] { return editor.seen->steps == 1; }));
  EXPECT_TRUE(editor.editor().paused);
  EXPECT_EQ(editor.seen->pause_changes, 3);
  expect_no_validation_errors(editor.app);
}

TEST(EditorWindowInput, TheRestoreButtonBringsTheDefaultLayoutBackAfterATabWasClosed) {
  EditorWindow editor(false);
  editor.show();
  ws::ViewerWorkspace* workspace = &*editor.editor().gui->workspace;
  ASSERT_EQ(workspace->state.tile_index.size(), 3u);
  // The scenes tab, the last one: closed with the middle button.
  ImVec2 last{0, 0};
  for (const auto& [tile, centre] : editor.seen->tabs) if (centre.x > last.x) last = centre;
  editor.move(last);
  editor.xdo({"click", "2"});
  ASSERT_TRUE(editor.until([&] { return editor.editor().gui && editor.editor().gui->workspace->state.tile_index.size() == 2; }));
  editor.move(editor.seen->restore_button);
  editor.xdo({"click", "1"});
  ASSERT_TRUE(editor.until([&] { return editor.editor().gui && editor.editor().gui->workspace->state.tile_index.size() == 3; }));
  expect_no_validation_errors(editor.app);
}

TEST(EditorWindowInput, TheUndecoratedCloseButtonEndsTheAppWithSuccess) {
  EditorWindow editor(true);
  editor.show();
  editor.move({538, 17});
  editor.xdo({"click", "1"});
  std::optional<af::app::AppExit> exit;
  for (int i = 0; i < 200 && !exit; ++i) exit = af::window::glfw::run_window_frame(editor.app);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
}

bool maximised(unsigned long xid) {
  const std::vector<std::string> state = app_framework_testing::net_wm_state(xid);
  return std::ranges::find(state, "_NET_WM_STATE_MAXIMIZED_VERT") != state.end() &&
         std::ranges::find(state, "_NET_WM_STATE_MAXIMIZED_HORZ") != state.end();
}

/// The app holds its window maximised.
bool app_maximised(EditorWindow& editor) {
  return editor.app.world().resource<chrome::NativeWindowChromeState>().maximized;
}

/// The manager and the app both hold the window maximised (`on`) or restored, and the app
/// has the size the manager gave it: the manager sets the state before it resizes, and a
/// pointer placed by a size the app has not yet taken misses the title area.
bool settled(EditorWindow& editor, bool on) {
  const af::window::WindowResolution& app_size = editor.app.world().get<af::window::Window>(editor.primary)->resolution;
  const app_framework_testing::ScreenBox box = app_framework_testing::screen_box(editor.xid);
  return maximised(editor.xid) == on &&
         app_maximised(editor) == on &&
         app_size.physical_width == box.width && app_size.physical_height == box.height;
}

TEST(EditorWindowManaged, TheTitleAreaMaximisesRestoresAndMovesAndTheStateFollowsTheManager) {
  const int manager = app_framework_testing::start_window_manager();
  ASSERT_GT(manager, 0) << "openbox did not come up";
  {
    EditorWindow editor(false, "managed editor");
    editor.show();
    ASSERT_TRUE(editor.until([&] { return app_framework_testing::wm_state(editor.xid) == 1; }));
    for (const bool on : {true, false}) {
      SCOPED_TRACE(on ? "double click to maximise" : "double click to restore");
      editor.move({editor.app.world().get<af::window::Window>(editor.primary)->width() / 2, 17});
      // Each click in frames of its own: presses read in one frame are one press to ImGui.
      editor.xdo({"click", "1"});
      editor.frames(2);
      editor.xdo({"click", "1"});
      ASSERT_TRUE(editor.until([&] { return settled(editor, on); }))
          << "managed " << maximised(editor.xid) << " state " << app_maximised(editor) << " request "
          << editor.app.world().get<af::window::Window>(editor.primary)->maximize_request.has_value();
      editor.frames(5);
    }
    // A drag of the title area: the manager moves the window with the pointer.
    const app_framework_testing::ScreenBox start = app_framework_testing::screen_box(editor.xid);
    editor.move({320, 17});
    editor.xdo({"mousedown", "1"});
    for (int step = 0; step < 10; ++step) {
      editor.xdo({"mousemove_relative", "--sync", "10", "6"});
      editor.frames(3);
    }
    editor.xdo({"mouseup", "1"});
    ASSERT_TRUE(editor.until([&] {
      const app_framework_testing::ScreenBox now = app_framework_testing::screen_box(editor.xid);
      return now.x > start.x + 50 && now.y > start.y + 30;
    }));
    // The manager's own maximise and restore reach the state in the next frames.
    for (const bool on : {true, false}) {
      const std::string change = on ? "add" : "remove";
      ASSERT_EQ(app_framework_testing::wait_for(app_framework_testing::start_shell(
                    "wmctrl -i -r " + std::to_string(editor.xid) + " -b " + change + ",maximized_vert,maximized_horz")),
                0);
      ASSERT_TRUE(editor.until([&] { return app_maximised(editor) == on; })) << "maximised " << on;
    }
    expect_no_validation_errors(editor.app);
  }
  app_framework_testing::stop_process(manager);
}

/// Frames of at least 100 ms, as lavapipe gives a playing scene: a fast double click's
/// four events all reach one frame, and ImGui's clock (the app's frame time) runs on by
/// 100 ms a frame, so a second press handed over two frames after the first counts as a
/// second click only by its time of arrival.
void slow_down_frames(af::app::App& app) {
  app.add_plugins(af::app::TimePlugin{});
  app.add_systems(af::app::Update, af::app::system("slow_frame", [] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  }));
}

TEST(EditorWindowManaged, AFastDoubleClickOnTheTitleAreaTogglesMaximisedEveryTimeAtSlowFrames) {
  const int manager = app_framework_testing::start_window_manager();
  ASSERT_GT(manager, 0) << "openbox did not come up";
  {
    EditorWindow editor(false, "managed editor");
    slow_down_frames(editor.app);
    editor.show();
    ASSERT_TRUE(editor.until([&] { return app_framework_testing::wm_state(editor.xid) == 1; }));
    // Before the input queue none toggled. A miss is named, and the window set back to the
    // state the next double click expects to leave.
    int toggled = 0;
    std::string misses;
    for (int i = 0; i < 10; ++i) {
      const bool on = i % 2 == 0;
      editor.move({editor.app.world().get<af::window::Window>(editor.primary)->width() / 2, 17});
      editor.xdo({"click", "--repeat", "2", "--delay", "0", "1"});
      if (editor.until([&] { return settled(editor, on); })) {
        ++toggled;
      } else {
        const auto named = [](bool maximized) { return maximized ? "maximised" : "restored"; };
        misses += fmt::format(" {} ({}; the manager then had it {}, the app {})", i + 1, on ? "maximise" : "restore",
                              named(maximised(editor.xid)), named(app_maximised(editor)));
        if (maximised(editor.xid) != on) editor.xdo({"click", "--repeat", "2", "--delay", "0", "1"});
        (void)editor.until([&] { return settled(editor, on); });
      }
      editor.frames(2);
    }
    EXPECT_EQ(toggled, 10) << "double clicks that did not toggle:" << misses;
    expect_no_validation_errors(editor.app);
  }
  app_framework_testing::stop_process(manager);
}

}  // namespace
}  // namespace velkora_editor_test
