// The DOF panel: the first world's positions and velocities with two decimals.

#include "tarvenapp/ui/dof/dof_inspector.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"

namespace tarvenapp::ui::dof {
namespace {

TEST(DofInspector, ValuesHaveTwoDecimalsJoinedByCommas) {
  struct Case {
    std::vector<float> values;
    const char* text;
  };
  for (const Case& c : {Case{{}, ""}, Case{{0.5f}, "0.50"}, Case{{-1.239f, 2.0f, 0.004f}, "-1.24, 2.00, 0.00"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dof_values_text(c.values), c.text);
  }
}

TEST(DofInspector, ShowsTheFirstWorldsPositionsThenVelocities) {
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"), 2);
  auto& kinematics = *sim.instances.instances[0].state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  kinematics.dof_pos[0] = 0.25f;
  kinematics.dof_vel[5] = -3.0f;
  tarvenapp_test::PanelApp app(std::move(sim), tarvenapp_test::editor(velkora_editor::editor::PlayState::Editor, false),
                               std::make_shared<DofInspector>());
  // Hinge, hinge, the ball's quaternion (x, y, z, w), slide; six velocities.
  EXPECT_EQ(app.frame().text,
            "pos:\n0.25, 0.00, 0.00, 0.00, 0.00, 1.00, 0.00\nvel:\n0.00, 0.00, 0.00, 0.00, 0.00, -3.00\n");
}

}  // namespace
}  // namespace tarvenapp::ui::dof
