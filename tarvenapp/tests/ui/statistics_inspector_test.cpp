// The statistics panel: the compiled model's sizes.

#include "tarvenapp/ui/statistics/statistics_inspector.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"

namespace tarvenapp::ui::statistics {
namespace {

using velkora_editor::editor::PlayState;

// Draws the statistics panel for a compiled model and compares its whole text, so a changed label,
// order or line break fails the test. The sizes belong to the model and not to its instances:
// three worlds still give 6 velocities, not 18. A missing model leaves the panel empty, whereas a
// model that lacks its named actuators is a fault.
TEST(StatisticsInspector, SixLabelsGiveTheChainsSizesInEveryWorldCount) {
  // Hinge, hinge, ball, slide: 1 + 1 + 3 + 1 velocities, 1 + 1 + 4 + 1 positions (the
  // ball's quaternion); four links, two motors, two sensors.
  tarvenapp_test::PanelApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"), 3),
                               tarvenapp_test::editor(PlayState::Editor, false), std::make_shared<StatisticsInspector>());
  EXPECT_EQ(app.frame().text,
            "num dof vel = 6\nnum dof pos = 7\nnum joints = 4\nnum links = 4\nnum actuator = 2\nnum sensors = 2\n");
}

TEST(StatisticsInspector, WithoutAModelThePanelIsEmpty) {
  tarvenapp_test::PanelApp app(tarvensim::TarvenSim{}, tarvenapp_test::editor(PlayState::Editor, false),
                               std::make_shared<StatisticsInspector>());
  EXPECT_EQ(app.frame().text, "\n") << "the log's closing line break alone";
}

TEST(StatisticsInspector, AModelWithoutNamedActuatorsFaultsNamingThem) {
  auto model = tarvenapp_test::panel_model("chain.xml");
  // The rest of the model stays intact, so the fault can be traced to this one set. The lines are
  // requested directly, without a panel, and a missing set must not be passed off as a count of
  // zero.
  model.store_mut().remove<tarvensim_actuator::apparent::ApparentActuatorSet>();
  try {
    statistics_lines(model);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Data not found: \"tarvensim_actuator::apparent::ApparentActuatorSet\"");
  }
}

}  // namespace
}  // namespace tarvenapp::ui::statistics
