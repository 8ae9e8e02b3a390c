// The panic analyzer in an app: the report a `PanicEvent` leaves, and its window under
// the headless GUI.

#include "tarvenapp/analyzer/panic_analyzer_plugin.hpp"
#include "tarvenapp_testing/gui_text_log.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <memory>
#include <string>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "velkora_editor_testing/gui_app.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/analyzer/analysis_report.hpp"
#include "tarvenapp/event/panic_event.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvenapp::analyzer {
namespace {

namespace af = app_framework;

// Reaches into the first instance only; tests change its velocities to stage a panic there.
std::vector<float>& dof_vel(af::ecs::World& world) {
  return world.resource<tarvensim::TarvenSim>()
      .instances.instances.front()
      .state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()
      ->dof_vel;
}

const std::optional<LinkIssues>& report_of(af::ecs::World& world) { return world.resource<AnalysisReport>().report; }
const std::string& cause_of(af::ecs::World& world) { return world.resource<AnalysisReport>().cause; }

// Triggers two panics in a row on one app: the first must blame a link, the second must leave an
// empty report and the newer cause.
TEST(PanicAnalyzer, APanicReplacesTheReportWithTheFirstWorldsFindingsAndItsCause) {
  af::app::App app;
  app.add_plugins(PanicAnalyzerPlugin{});
  // Two worlds are made but only the first is disturbed, so the finding has to come from that one.
  app.insert_resource(tarvenapp_test::sim_of(tarvenapp_test::arm_model(), 2));
  EXPECT_EQ(report_of(app.world()), std::nullopt) << "none before a panic";
  dof_vel(app.world())[3] = NAN;
  af::ecs::trigger(app.world(), event::PanicEvent{"world 0 is unstable after step 4: DOF 3 is not finite"});
  // DOF 3 is the elbow, so the blamed link, index 1, is the forearm.
  EXPECT_EQ(report_of(app.world()), (LinkIssues{{1, IssueKind::LargeDofVelocity}}));
  EXPECT_EQ(cause_of(app.world()), "world 0 is unstable after step 4: DOF 3 is not finite");
  // With the only bad value back at rest, the next report has to be empty but present, which
  // differs from the nullopt before any panic.
  dof_vel(app.world())[3] = 0.0f;
  af::ecs::trigger(app.world(), event::PanicEvent{"assertion failed: timestep > 0"});
  EXPECT_EQ(report_of(app.world()), LinkIssues{}) << "a later panic replaces it, empty when nothing qualifies";
  EXPECT_EQ(cause_of(app.world()), "assertion failed: timestep > 0");
}

TEST(PanicAnalyzer, WithoutAModelAPanicLeavesTheReportAsItWas) {
  af::app::App app;
  // Inserted ahead of the plug-in, so the test also needs the plug-in to keep a report that is
  // already there.
  app.insert_resource(AnalysisReport{LinkIssues{{7, IssueKind::LargeDofVelocity}}, "the first cause"});
  app.add_plugins(PanicAnalyzerPlugin{});
  // This simulation has no model, so nothing can be examined; the report and the cause must both
  // survive.
  app.insert_resource(tarvensim::TarvenSim{});
  af::ecs::trigger(app.world(), event::PanicEvent{"a later cause"});
  EXPECT_EQ(report_of(app.world()), (LinkIssues{{7, IssueKind::LargeDofVelocity}}));
  EXPECT_EQ(cause_of(app.world()), "the first cause");
}

/// The GUI test app with the analyzer over the arm, recording the text the window
/// draws each frame (ImGui's log, which ends with the window).
struct AnalyzerGui : velkora_editor_testing::GuiApp {
  // The string is made here and passed on because the base constructor's callback needs it before
  // the member shown exists. Both then share it.
  AnalyzerGui() : AnalyzerGui(std::make_shared<std::string>()) {}
  explicit AnalyzerGui(std::shared_ptr<std::string> text)
      : GuiApp([shown = text](af::app::App& app) {
          app.add_plugins(PanicAnalyzerPlugin{});
          app.insert_resource(tarvenapp_test::sim_of(tarvenapp_test::arm_model()));
          // Has to run before the analyzer's window system: the log must already be open when the
          // window draws. Each run clears the string, so it holds the text of the latest frame
          // only.
          app.add_systems(af::gui::GuiPrimaryContextPass,
                          af::app::system("record_analysis_text", [shown](af::ecs::World&) {
                            tarvenapp_testing::log_drawn_text_into(*shown);
                          }).before("tarvenapp::analyzer::analyze_window"));
        }),
        shown(std::move(text)) {}

  /// `f()` with the primary GUI context current.
  template <class F>
  auto in_context(F f) {
    // Exactly one entity is expected to carry the primary GUI context.
    const af::ecs::Entity primary =
        std::get<0>(af::ecs::query<af::ecs::Entity, af::ecs::With<af::gui::PrimaryGuiContext>>(app.world()).single());
    ImGui::SetCurrentContext(app.world().get<af::gui::GuiContext>(primary)->get());
    auto result = f();
    // The context is current only while f runs, so ImGui calls made outside this helper do not
    // reach it by accident.
    ImGui::SetCurrentContext(nullptr);
    return result;
  }
  /// The window as the last frame left it; null when it was never shown.
  ImGuiWindow* analysis_window() {
    // The window belongs to its context, so the pointer stays usable after the context is no
    // longer current.
    return in_context([] { return ImGui::FindWindowByName("Panic Analysis"); });
  }
  /// The close button, at the right end of the title bar.
  ImVec2 close_button() {
    // The button is taken as a square as high as the title bar, and its centre is returned. For a
    // window 200 wide with a bar 20 high, that is 190 right of and 10 below the window's corner.
    // The window must have been shown already, since it is used without a null check.
    return in_context([] {
      const ImGuiWindow* window = ImGui::FindWindowByName("Panic Analysis");
      const float size = window->TitleBarHeight();
      return ImVec2(window->Pos.x + window->Size.x - size / 2, window->Pos.y + size / 2);
    });
  }

  std::shared_ptr<std::string> shown;
};

TEST(PanicAnalyzerWindow, ListsEachBlamedLinkWithItsNameGeometriesAndVelocities) {
  AnalyzerGui gui;
  EXPECT_EQ(gui.analysis_window(), nullptr) << "no report, no window";
  // Replaces all four velocities: DOFs 0 to 2 belong to the upper arm and 3 to the forearm, so one
  // huge value and one NaN blame both links.
  dof_vel(gui.app.world()) = {2e6f, 0.0f, 0.5f, NAN};
  af::ecs::trigger(gui.app.world(), event::PanicEvent{"DOF 3"});
  gui.app.update();
  gui.app.update();
  ImGuiWindow* window = gui.analysis_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Active);
  EXPECT_EQ(window->Size.x, 200.0f);
  // Refers to the shared string, which now holds the text of the second frame.
  const std::string& text = *gui.shown;
  // Checks only that each piece appears somewhere in the text, not the order. The ball joint must
  // list its harmless velocities next to the huge one.
  for (const char* expected : {"Simulation stopped: DOF 3", "Potential issues detected:", "Link[0]", "Link[1]", "Name", "upper_arm", "forearm",
                               "Geoms", "List[1]", "Large DOF Velocity", "[2000000.0, 0.0, 0.5]", "[NaN]"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

TEST(PanicAnalyzerWindow, AnEmptyReportShowsOnlyTheCauseAndTheHeadingAndClosingDropsTheReport) {
  AnalyzerGui gui;
  af::ecs::trigger(gui.app.world(), event::PanicEvent{"a fault"});
  gui.app.update();
  gui.app.update();
  ImGuiWindow* window = gui.analysis_window();
  ASSERT_NE(window, nullptr);
  // An exact comparison, so any line for a link after the heading would fail it.
  EXPECT_EQ(*gui.shown, "Panic Analysis\nSimulation stopped: a fault\nPotential issues detected:\n");
  gui.click(gui.close_button());
  // Closing resets the report to nullopt; an empty report would still call for a window.
  EXPECT_EQ(report_of(gui.app.world()), std::nullopt);
  // One more frame without a report is needed before Active turns false. The window object itself
  // still exists in the context, so the pointer is not null.
  gui.app.update();
  EXPECT_FALSE(gui.analysis_window()->Active);
}

}  // namespace
}  // namespace tarvenapp::analyzer
