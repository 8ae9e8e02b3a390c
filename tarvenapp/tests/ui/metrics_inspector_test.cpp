// The metrics panel: the first world's constraint islands while the reports are on.

#include "tarvenapp/ui/metrics/metrics_inspector.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <memory>
#include <numeric>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"

namespace tarvenapp::ui::metrics {
namespace {

using velkora_editor::editor::PlayState;

/// The box on the plane in two worlds, world 1's box 1 m higher, with the constraint
/// reports `reported`, playing.
tarvenapp_test::PanelApp box_app(bool reported) {
  auto model = tarvenapp_test::panel_model("box_on_plane.xml");
  model.store_mut().try_get_mut<tarvensim_core::pipeline::constraints::ConstraintsReportModel>()->enabled = reported;
  auto sim = tarvenapp_test::sim_of(std::move(model), 2);
  sim.instances.instances[1].state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_pos[2] += 1.0f;
  sim.forward_kinematics();
  return tarvenapp_test::PanelApp(std::move(sim), tarvenapp_test::editor(PlayState::Playing, false),
                                  std::make_shared<MetricsInspector>());
}

/// Opens the panel's header `label` from the next frame on.
void open_header(tarvenapp_test::PanelApp& app, const char* label) {
  ImGuiWindow* panel = velkora_editor_testing::find_window(app, "Panel");
  panel->StateStorage.SetInt(velkora_editor_testing::item_id(panel->ID, label), 1);
}

TEST(MetricsInspector, TheRestingBoxIsOneIslandOfContactRowsInTheFirstWorldOnly) {
  tarvenapp_test::PanelApp app = box_app(true);
  // 0.1 s: the box has settled on the plane; world 1's box is still in the air.
  for (int i = 0; i < 10; ++i) app.app.update();
  const std::optional<MetricsText> resting = metrics_text(app.sim().instances.instances[0].state);
  ASSERT_TRUE(resting.has_value());
  EXPECT_EQ(resting->islands, "Num Constraint Islands 1");
  EXPECT_EQ(resting->equality, (MetricsSection{"Equality(0)", {}})) << "no plug-in added equality rows";
  // Every unilateral row is a contact's: the plug-in rows add up to the header's count,
  // and the one island holds them all.
  ASSERT_FALSE(resting->unilateral.rows.empty());
  std::uint64_t rows = 0;
  for (const std::string& row : resting->unilateral.rows) rows += std::stoull(row.substr(row.rfind(" = ") + 3));
  EXPECT_EQ(resting->unilateral.header, fmt::format("Unilateral({})", rows));
  EXPECT_EQ(resting->max_island, fmt::format("Max Island Constraints: {}", rows));
  EXPECT_EQ(metrics_text(app.sim().instances.instances[1].state)->unilateral.header, "Unilateral(0)")
      << "world 1's box is still falling";

  // ImGui's log writes a header as "### {text} ###".
  EXPECT_EQ(app.frame().text, "### ImplicitConstraints ###\n") << "closed at first";
  open_header(app, "ImplicitConstraints");
  open_header(app, resting->unilateral.header.c_str());
  app.app.update();
  const std::optional<MetricsText> now = metrics_text(app.sim().instances.instances[0].state);
  std::string expected = "### ImplicitConstraints ###\n" + now->islands + "\n" + now->max_island + "\n### " +
                         now->equality.header + " ###\n### " + now->unilateral.header + " ###\n";
  for (const std::string& row : now->unilateral.rows) expected += row + "\n";
  EXPECT_EQ(app.frame().text, expected);
}

TEST(MetricsInspector, WithTheReportsOffThePanelStaysEmptyWhileTheWorldsStep) {
  tarvenapp_test::PanelApp app = box_app(false);
  for (int i = 0; i < 10; ++i) app.app.update();
  EXPECT_GT(tarvenapp_test::steps_of(app.sim().instances.instances[0]), 0u);
  EXPECT_EQ(metrics_text(app.sim().instances.instances[0].state), std::nullopt);
  EXPECT_EQ(app.frame().text, "\n") << "the log's closing line break alone";
}

}  // namespace
}  // namespace tarvenapp::ui::metrics
