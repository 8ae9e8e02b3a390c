#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/window_screenshot.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "render_toolkit/ui/draggable_progress_bar.hpp"
#include "render_toolkit/ui/line_plot.hpp"
#include "velkora_editor_testing/editor_window.hpp"

namespace render_toolkit::ui {
namespace {

namespace af = app_framework;
using velkora_editor_testing::pixel;
using velkora_editor_testing::Rgb;

/// Two bars and a plot of two lines in a window at (20, 20).
void draw_widgets() {
  ImGui::SetNextWindowPos(ImVec2(20, 20));
  ImGui::SetNextWindowSize(ImVec2(600, 440));
  ImGui::Begin("Widgets", nullptr, ImGuiWindowFlags_NoDecoration);
  float quarter = 2.5f, open = 0.0f;
  // 150 points wide, a quarter filled in an opaque red: its left 37.5 points.
  DraggableProgressBar(quarter, 0, 10).text("2.500 [0.00~10.00]").width(150).fill(IM_COL32(200, 60, 40, 255)).show();
  // Open at both ends: half filled, in the grey of a bar that only displays.
  DraggableProgressBar(open, -INFINITY, INFINITY).text("0.000 [-inf~inf]").width(150).interactive(false).show();
  std::vector<PlotLine> lines{{"sine", {}}, {"ramp", {}}};
  for (int i = 0; i <= 40; ++i) {
    const double t = -4.0 + 0.1 * i;
    lines[0].points.push_back({t, std::sin(t)});
    lines[1].points.push_back({t, 0.25 * t + 1});
  }
  const PlotAxisLabels labels{[](double x) { return fmt::format("{:.2f}s", x); },
                              [](double y) { return fmt::format("{:.1f}", y); }};
  line_plot("Signals", lines, labels, 200);
  ImGui::End();
}

TEST(WidgetsRender, BarsAndALinePlotMatchTheirGolden) {
  af::app::App app;
  const af::ecs::Entity primary = velkora_editor_testing::add_editor_window(app, "widgets render test");
  app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("widgets", draw_widgets).after("apply_default_style"));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);
  const std::optional<unsigned long> xid = af::window::glfw::x11_window(app.world(), primary);
  ASSERT_TRUE(xid);
  ASSERT_EQ(app_framework_testing::xdotool({"mousemove", "--window", std::to_string(*xid), "--sync", "630", "470"}), 0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(af::window::glfw::run_window_frame(app), std::nullopt);

  const std::optional<af::image::Image> shot = app_framework_testing::window_screenshot(app, primary);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(app_framework_testing::matches_golden(*shot, "render-toolkit", "widgets"));
  // The window's padding puts the first bar at (28, 28), 150 × 20: its fill ends 37.5
  // points in, the bar's idle background (39, 38, 38) after; the grey of the second
  // bar, 24 points lower, ends at its middle.
  EXPECT_EQ(pixel(*shot, 32, 30), (Rgb{200, 60, 40}));
  EXPECT_EQ(pixel(*shot, 70, 30), (Rgb{39, 38, 38}));
  EXPECT_EQ(pixel(*shot, 32, 54), (Rgb{80, 80, 80}));
  EXPECT_EQ(pixel(*shot, 170, 54), (Rgb{39, 38, 38}));
  velkora_editor_testing::expect_no_validation_errors(app);
}

}  // namespace
}  // namespace render_toolkit::ui
