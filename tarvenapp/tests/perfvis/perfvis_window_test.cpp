// The window "Performance Analysis" under the headless GUI: its texts, "Re-detect",
// "Focus" and closing, with clicks injected as the shell's pointer messages.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "app_framework/camera/pan_orbit_camera.hpp"
#include "tarvenapp_testing/gui_text_log.hpp"
#include "velkora_editor_testing/gui_app.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/perfvis/island_perf.hpp"
#include "tarvenapp/perfvis/perfvis_plugin.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvenapp::perfvis::window_test {
namespace {

namespace af = app_framework;
using namespace std::chrono_literals;
using velkora_editor_testing::current_gui;
using velkora_editor_testing::find_window;
using velkora_editor_testing::item_id;

constexpr const char* kTitle = "Performance Analysis";

/// The arm with two solved islands in its first world: island 0 of the upper arm
/// costing 2.5 ms, island 1 of the forearm 0.25 ms.
tarvensim::TarvenSim arm_with_islands() {
  tarvensim::TarvenSim sim = tarvenapp_test::sim_of(tarvenapp_test::arm_model());
  tarvensim_core::pipeline::constraints::SolveConstraintsReport solve;
  auto& islands = solve.report.islands;
  islands.resize(2);
  islands[0].elapsed = 2500us;
  islands[0].link_ranges = {{1, 2}};
  islands[0].num_articulation = 1;
  islands[0].num_dofs = 3;
  islands[0].num_unilateral = 5;
  islands[0].num_equality = 1;
  islands[1].elapsed = 250us;
  islands[1].link_ranges = {{2, 3}};
  sim.instances.instances.front().state.insert(std::move(solve));
  return sim;
}

/// The GUI test app with the analysis over the arm and an orbit camera, recording the
/// text the window draws each frame (ImGui's log, which ends with the window).
struct PerfGui : velkora_editor_testing::GuiApp {
  PerfGui() : PerfGui(std::make_shared<std::string>()) {}
  explicit PerfGui(std::shared_ptr<std::string> text)
      : GuiApp([shown = text](af::app::App& app) {
          app.add_plugins(PerfVisPlugin{});
          app.insert_resource(arm_with_islands());
          app.world().spawn(af::camera::PanOrbitCamera{});
          app.add_systems(af::gui::GuiPrimaryContextPass,
                          af::app::system("record_perfvis_text", [shown](af::ecs::World&) {
                            tarvenapp_testing::log_drawn_text_into(*shown);
                          }).before("tarvenapp::perfvis::show_perfvis_window"));
        }),
        shown(std::move(text)) {}

  PerfVisSettings& settings() { return app.world().resource<PerfVisSettings>(); }
  std::vector<IslandPerf>& report() { return app.world().resource<IslandPerfReport>().islands; }
  ImGuiWindow* window() { return find_window(*this, kTitle); }

  /// The centre of item `id` of `in` as the last frame placed it: the item is made the
  /// keyboard-navigation target, whose rectangle ImGui keeps (relative to the start of
  /// the window's content) when it draws the item.
  ImVec2 item_centre(ImGuiWindow* in, ImGuiID id) {
    app.update();  // a window that just appeared applies its first focus in the next frame
    current_gui(*this);
    ImGui::SetFocusID(id, in);
    app.update();
    current_gui(*this);
    const ImRect rect = in->NavRectRel[0];
    const ImVec2 origin = in->DC.CursorStartPos;  // what the rectangle is relative to
    return ImVec2(origin.x + (rect.Min.x + rect.Max.x) / 2, origin.y + (rect.Min.y + rect.Max.y) / 2);
  }
  ImVec2 threshold_field() { return item_centre(window(), item_id(window()->ID, "##threshold")); }
  /// Presses the left button at `from`, moves the pointer by `dx` in steps of 10 and
  /// releases it, a frame each.
  void drag(ImVec2 from, float dx) {
    move_to(from);
    mouse(af::input::ButtonState::Pressed);
    for (float moved = 0; std::abs(moved) < std::abs(dx); moved += std::copysign(10.0f, dx))
      move_to(ImVec2(from.x + moved + std::copysign(10.0f, dx), from.y));
    mouse(af::input::ButtonState::Released);
  }
  void mouse(af::input::ButtonState state) {
    app.world().resource<af::ecs::Messages<af::input::MouseButtonInput>>().write(
        {af::input::MouseButton::Left, state, GuiApp::window});
    app.update();
  }
  ImVec2 redetect_button() { return item_centre(window(), item_id(window()->ID, "Re-detect")); }
  /// Row `row`'s "Focus", inside the table's scrolling child window.
  ImVec2 focus_button(int row) {
    const ImGuiID table = item_id(window()->ID, "islands");
    return item_centre(find_window(*this, std::string(kTitle) + "/islands", true), item_id(item_id(table, row), "Focus"));
  }
  ImVec2 close_button() {
    const ImGuiWindow* w = window();
    const float size = w->TitleBarHeight();
    return ImVec2(w->Pos.x + w->Size.x - size / 2, w->Pos.y + size / 2);
  }

  std::shared_ptr<std::string> shown;
};

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PerfVisWindow, ClosedUntilEnabledThenListsEachIslandWithItsNumbers) {
  PerfGui gui;
  gui.app.update();
  EXPECT_EQ(gui.window(), nullptr) << "closed by default";
  gui.report() = analysis_bad_perf_islands(gui.app.world().resource<tarvensim::TarvenSim>(), 0.1);
  gui.settings().enabled = true;
  gui.app.update();
  ASSERT_NE(gui.window(), nullptr);
  const std::string text = *gui.shown;
  for (const char* expected :
       {"Performance Analysis", "Expensive constraint islands detected:", "Cost Threshold (ms):", "1.000000",
        "Re-detect", "Island", "Cost (ms)", "Articulations", "DOF Vel", "Constraints", "Ops", "2.500", "0.250", "Focus"})
    EXPECT_TRUE(shows(text, expected)) << expected << " in:\n" << text;
  EXPECT_FALSE(shows(text, "No expensive islands found")) << text;
}

TEST(PerfVisWindow, ReDetectReplacesTheListAtTheThresholdAndAnEmptyListSaysSo) {
  PerfGui gui;
  gui.settings().enabled = true;
  gui.app.update();
  EXPECT_TRUE(shows(*gui.shown, "No expensive islands found (all below threshold)")) << *gui.shown;
  gui.click(gui.redetect_button());
  ASSERT_EQ(gui.report().size(), 1u) << "the default threshold of 1 ms keeps island 0 only";
  EXPECT_EQ(gui.report()[0].island, 0u);
  EXPECT_EQ(gui.report()[0].constraints, 6u);
  gui.settings().threshold_ms = 5.0;
  gui.app.update();
  gui.click(gui.redetect_button());
  EXPECT_TRUE(gui.report().empty());
  gui.app.update();
  EXPECT_TRUE(shows(*gui.shown, "No expensive islands found (all below threshold)")) << *gui.shown;
}

TEST(PerfVisWindow, TheThresholdDragsByAHundredthOfAMillisecondPerPixelDownToANanosecond) {
  struct Case {
    float dx;
    double threshold_ms;
  };
  // From the default 1 ms: 100 px right adds 1 ms; 300 px left stops at the range's bottom.
  for (const Case& c : {Case{100, 2.0}, Case{-300, 1e-6}}) {
    PerfGui gui;
    gui.settings().enabled = true;
    gui.app.update();
    gui.drag(gui.threshold_field(), c.dx);
    EXPECT_NEAR(gui.settings().threshold_ms, c.threshold_ms, 1e-9) << c.dx;
  }
}

TEST(PerfVisWindow, FocusAimsTheCameraAtTheCentreOfItsIslandsBox) {
  PerfGui gui;
  gui.report() = analysis_bad_perf_islands(gui.app.world().resource<tarvensim::TarvenSim>(), 0.1);
  ASSERT_EQ(gui.report().size(), 2u);
  gui.settings().enabled = true;
  gui.app.update();
  gui.click(gui.focus_button(1));
  const auto [camera] = af::ecs::query<af::camera::PanOrbitCamera>(gui.app.world()).single();
  // The forearm: a capsule of radius 0.04 from z = 0.5 down to 0, centred at z = 0.25.
  EXPECT_LT((camera.target_focus - Eigen::Vector3f(0, 0, 0.25f)).norm(), 1e-5f) << camera.target_focus.transpose();
}

TEST(PerfVisWindow, ClosingHidesTheWindowAndKeepsTheReport) {
  PerfGui gui;
  gui.report() = analysis_bad_perf_islands(gui.app.world().resource<tarvensim::TarvenSim>(), 0.1);
  gui.settings().enabled = true;
  gui.app.update();
  gui.click(gui.close_button());
  EXPECT_FALSE(gui.settings().enabled);
  EXPECT_EQ(gui.report().size(), 2u);
  gui.app.update();
  EXPECT_FALSE(gui.window()->Active);
}

}  // namespace
}  // namespace tarvenapp::perfvis::window_test
