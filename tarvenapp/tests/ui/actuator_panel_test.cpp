// The actuator panel: a block of rows per world, each editing its own world's controls,
// however many actuators there are.

#include "tarvenapp/ui/actuator/actuator_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fmt/format.h>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"

namespace tarvenapp::ui::actuator {
namespace {

using velkora_editor::editor::PlayState;

const std::vector<float>& controls(tarvenapp_test::PanelApp& app, std::size_t world) {
  return app.sim().instances.instances.at(world).state.get<tarvensim_actuator::low::data::ActuatorData>().ctrls;
}

/// Clicks the slider of row `row` right of its middle (above the range's centre, 0).
void click_slider_end(tarvenapp_test::PanelApp& app, int row) { app.click(app.row_point(row, 330)); }

TEST(ActuatorPanel, EveryWorldGetsABlockAndAnEditInTheSecondChangesWorldOneOnly) {
  tarvenapp_test::PanelApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"), 3),
                               tarvenapp_test::editor(PlayState::Editor, false), std::make_shared<Actuator>());
  EXPECT_EQ(app.frame().text,
            "shoulder_motor: { 0.000 }\nControl 1: { 0.000 }\nshoulder_motor: { 0.000 }\nControl 1: { 0.000 }\n"
            "shoulder_motor: { 0.000 }\nControl 1: { 0.000 }\n");
  click_slider_end(app, 2);  // world 1's "shoulder_motor", over [−2, 2]
  EXPECT_GT(controls(app, 1)[0], 0.5f);
  EXPECT_EQ(controls(app, 0)[0], 0.0f);
  EXPECT_EQ(controls(app, 2)[0], 0.0f);
  EXPECT_EQ(controls(app, 1)[1], 0.0f) << "the row below is untouched";
}

TEST(ActuatorPanel, AnActuatorWithoutARangeIsDraggedWithoutBounds) {
  tarvenapp_test::PanelApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml")),
                               tarvenapp_test::editor(PlayState::Editor, false), std::make_shared<Actuator>());
  app.drag(app.row_point(1, 200), 50);
  // ImGui's drag value moves by its speed, 1 per point.
  EXPECT_NEAR(controls(app, 0)[1], 50.0f, 1e-3f);
}

TEST(ActuatorPanel, TwentyFiveActuatorsAreAllEditable) {
  std::string motors;
  for (int i = 0; i < 25; ++i) motors += fmt::format(R"(<motor name="m{}" joint="hinge" ctrllimited="true" ctrlrange="-1 1"/>)", i);
  auto model = tarvenapp_test::mjcf_model(fmt::format(R"(<mujoco><worldbody><body><joint name="hinge" axis="0 1 0"/>
      <geom type="sphere" size="0.1"/></body></worldbody><actuator>{}</actuator></mujoco>)", motors));
  tarvenapp_test::PanelApp app(tarvenapp_test::sim_of(std::move(model)), tarvenapp_test::editor(PlayState::Editor, false),
                               std::make_shared<Actuator>());
  // The last row lies below the window: scroll it into view.
  app.scroll_to(24 * (app.frame().line_height + app.frame().line_gap) - 200);
  app.app.update();
  click_slider_end(app, 24);
  EXPECT_GT(controls(app, 0)[24], 0.25f);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(controls(app, 0)[i], 0.0f) << i;
}

}  // namespace
}  // namespace tarvenapp::ui::actuator
