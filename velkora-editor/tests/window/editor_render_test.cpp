/*
 * Draws one view in a real window, compares a screenshot with a golden, clicks a switch and a tree
 * row through xdotool, and compares again. The view and the test share one Showcase: drawing
 * writes the points to click into it, and the clicks change the switch and tree it holds, which
 * the test polls between frames. Frames therefore have to run before a point is used, and again
 * after a click before its effect can be seen.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "velkora_editor_testing/editor_window.hpp"
#include "velkora_editor_testing/scratch_dir.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/inspector/inspector.hpp"
#include "velkora_editor/inspector/toggle_switch.hpp"
#include "velkora_editor/panels/file_explorer.hpp"
#include "velkora_editor/style/glyph_text.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace af = app_framework;
using namespace std::chrono_literals;

/// What the showcase view draws and where.
struct Showcase {
  velkora_editor::panels::FileTree tree;
  std::optional<std::filesystem::path> selected;
  bool off = false, on = true;
  // Points in ImGui screen coordinates, rewritten by each draw; they stay (0, 0) until the first
  // frame has drawn the view.
  ImVec2 off_toggle, models_row;
};

/// A default-drawn view: text in three scripts, two switches and a file tree.
struct ShowcaseView final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::files";
  static constexpr const char* default_title = "Files";
  // The view is registered by type, so the test has no instance to hand data to and uses this
  // static instead. It must be set before the first frame, since draw dereferences it unchecked.
  static inline std::shared_ptr<Showcase> showcase;

  void on_register(af::app::App&) const override {}
  void draw(velkora_editor::view::ViewDrawContext&) const override {
    Showcase& s = *showcase;
    ImGui::TextUnformatted(
        velkora_editor::style::glyph_text("Latin text, 中文字符 and 🔍 📷 ⏸ ⏭ ↶").c_str());
    velkora_editor::inspector::toggle_switch::toggle_ui("off", s.off);
    // The item rectangle is that of the last item submitted, so it is read here, before the second
    // switch replaces it. A switch from x 40 to 80 gives 60.
    s.off_toggle = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                          (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    ImGui::SameLine();
    velkora_editor::inspector::toggle_switch::toggle_ui("on", s.on);
    // Taken before the tree is drawn, while the cursor still stands where the tree will begin.
    // From a cursor at (50, 100) the point is (110, 134).
    s.models_row = ImVec2(ImGui::GetCursorScreenPos().x + 60, ImGui::GetCursorScreenPos().y + 24 + 10);
    velkora_editor::panels::FileExplorerPanel::show_file_tree(s.tree, s.selected, {});
  }
};

TEST(EditorRender, ADefaultViewWithControlsTextAndAFileTreeBeforeAndAfterClicks) {
  const ScratchDir dir;
  const std::filesystem::path root = dir.path() / "workspace";
  std::filesystem::create_directories(root / "models");
  touch(root / "models" / "arm.xml");
  touch(root / "robot.urdf");
  touch(root / "scene.xml");
  auto showcase = std::make_shared<Showcase>();
  // The tree is made from a directory that already has its contents, so the files are created
  // first.
  showcase->tree = *velkora_editor::panels::FileTree::make(root, {});
  showcase->selected = std::filesystem::absolute(root / "robot.urdf");
  ShowcaseView::showcase = showcase;

  af::app::App app;
  const af::ecs::Entity primary = add_editor_window(app, "editor render test");
  velkora_editor::view::register_view<ShowcaseView>(app);
  app.init_resource<velkora_editor::editor::Editor>();
  // The key has to equal ShowcaseView::identity, or the controls would be filed under another
  // view.
  auto& controls = app.world().init_resource<velkora_editor::inspector::InspectorControls>().views["tarven::files"];
  controls.insert(velkora_editor::inspector::desc::Button{"Reset view", 1});
  controls.insert(velkora_editor::inspector::desc::Toggle{"Show contacts", true, 2});
  add_view_pane(app, primary, ShowcaseView::identity);

  // An empty result means that the frame did not end the app. These frames also let draw record
  // the click points used below.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  const std::optional<unsigned long> xid = af::window::glfw::x11_window(app.world(), primary);
  ASSERT_TRUE(xid);
  ASSERT_EQ(app_framework_testing::xdotool({"windowfocus", "--sync", std::to_string(*xid)}), 0);

  const auto pixel = [](const af::image::Image& shot, int x, int y) {
    // Four bytes a pixel, row after row; the fourth is not compared. In a shot 640 wide, pixel
    // (10, 10) starts at (10 * 640 + 10) * 4 = 25640.
    const std::size_t i = (std::size_t(y) * shot.width + std::size_t(x)) * 4;
    return std::array<int, 3>{int(shot.data[i]), int(shot.data[i + 1]), int(shot.data[i + 2])};
  };
  const auto check = [&](const af::image::Image& shot, const std::string& golden) {
    // An expectation rather than an assertion, so the fixed pixels below are still checked when
    // the golden differs.
    EXPECT_TRUE(app_framework_testing::matches_golden(shot, "velkora-editor", golden));
    // Outside the pane the clear colour: linear (10/255)/12.92 back to sRGB 10.
    EXPECT_EQ(pixel(shot, 10, 10), (std::array<int, 3>{10, 10, 10})) << golden;
    EXPECT_EQ(pixel(shot, 620, 460), (std::array<int, 3>{10, 10, 10})) << golden;
    // The pane's own fill, panel_fill (20, 20, 20), in its empty lower right.
    EXPECT_EQ(pixel(shot, 590, 430), (std::array<int, 3>{20, 20, 20})) << golden;
    // Together the points bound the pane: its right edge lies between x 590 and 620, its bottom
    // edge between y 439 and 460, and its left edge no further right than 41.
    EXPECT_EQ(pixel(shot, 41, 439), (std::array<int, 3>{20, 20, 20})) << golden;
  };
  const std::optional<af::image::Image> before = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(before);
  check(*before, "default_view");

  // Coordinates are relative to the window and cut to whole pixels, so 49.7 becomes 49. The click
  // is merely sent here; the app reads it in a later frame, which the caller has to run.
  const auto click = [&](ImVec2 at) {
    ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", std::to_string(*xid), "--sync",
                                              std::to_string(int(at.x)), std::to_string(int(at.y))}),
              0);
    ASSERT_EQ(app_framework_testing::xdotool({"click", "1"}), 0);
  };
  click(showcase->off_toggle);
  // Waiting for the switch before the next click keeps the two clicks in separate frames.
  ASSERT_TRUE(app_framework_testing::frames_until(app, [&] { return showcase->off; }));
  click(showcase->models_row);
  // The first child's own children have no value until that directory is opened, so a value here
  // shows that the click hit its row.
  ASSERT_TRUE(
      app_framework_testing::frames_until(app, [&] { return (*showcase->tree.children)[0].children.has_value(); }));
  // The knob's slide ends within its animation time; the pointer leaves the pane.
  ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", std::to_string(*xid), "--sync", "630", "470"}), 0);
  const auto settled = std::chrono::steady_clock::now() + 500ms;
  // Frames keep running during the wait so that the animation is drawn to its end; a plain sleep
  // would leave the last drawn state on screen. The condition is just the clock, so the result is
  // not needed.
  app_framework_testing::frames_until(app, [&] { return std::chrono::steady_clock::now() > settled; });
  const std::optional<af::image::Image> after = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(after);
  check(*after, "default_view_clicked");

  expect_no_validation_errors(app);
}

}  // namespace velkora_editor_test
