// The sensors panel: the first world's sensor values by sensor, with six decimals.

#include "tarvenapp/ui/sensors/sensors_panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"

namespace tarvenapp::ui::sensors {
namespace {

using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_sensors::low::data::SensorData;
using velkora_editor::editor::PlayState;

std::vector<float>& dof_pos(tarvensim::TarvenSim& sim, std::size_t world = 0) {
  return sim.instances.instances.at(world).state.try_get_mut<DofKinematics>()->dof_pos;
}

TEST(Sensors, TheChainsSensorsReadItsJointAngleAndTheWristsPosition) {
  // The shoulder turned to q1 = −0.3 rad, the elbow straight (q2 = 0), one step of the
  // front, whose sensors read the positions the step started from: the joint sensor
  // reads q1, the frame sensor the wrist's origin, 0.3 m below the elbow, which
  // hangs 0.3 m below the base at (0, 0, 1); a hinge about y turns (0, 0, −L) into
  // (−L·sin a, 0, −L·cos a):
  //   wrist = (0, 0, 1) + (−0.3·sin q1, 0, −0.3·cos q1) + (−0.3·sin(q1 + q2), 0, −0.3·cos(q1 + q2)).
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"), 2);
  dof_pos(sim)[0] = -0.3f;
  sim.forward_kinematics();
  ASSERT_TRUE(sim.step().has_value());
  const double q1 = -0.3, q2 = 0.0;
  EXPECT_NE(dof_pos(sim)[0], -0.3f) << "the step moved the shoulder";
  const std::vector<SensorReading> readings = sensor_readings(*sim.model, sim.instances.instances[0].state);
  // Frame sensors come first: the batches in the order they were built.
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].name, "Unnamed");
  ASSERT_EQ(readings[0].values.size(), 3u);
  const double expected[3] = {-0.3 * std::sin(q1) - 0.3 * std::sin(q1 + q2), 0.0,
                              1.0 - 0.3 * std::cos(q1) - 0.3 * std::cos(q1 + q2)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(readings[0].values[i].size() - readings[0].values[i].find('.') - 1, 6u) << readings[0].values[i];
    EXPECT_NEAR(std::stod(readings[0].values[i]), expected[i], 2e-6) << i;
  }
  EXPECT_EQ(readings[1].name, "shoulder_angle");
  ASSERT_EQ(readings[1].values.size(), 1u);
  EXPECT_EQ(readings[1].values[0].front(), '-') << readings[1].values[0];
  EXPECT_NEAR(std::stod(readings[1].values[0]), q1, 1e-6);
  EXPECT_NE(sensor_readings(*sim.model, sim.instances.instances[1].state), readings) << "world 1 hangs straight";
}

TEST(Sensors, ThePanelShowsEachNameAboveItsValuesOnOneLine) {
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"));
  sim.instances.instances[0].state.try_get_mut<SensorData>()->values = {1.0f, 2.0f, -3.25f, -0.5f};
  tarvenapp_test::PanelApp app(std::move(sim), tarvenapp_test::editor(PlayState::Editor, false),
                               std::make_shared<Sensors>());
  EXPECT_EQ(app.frame().text, "Unnamed\n1.000000 2.000000 -3.250000\nshoulder_angle\n-0.500000\n");
}

TEST(Sensors, WithoutAModelAWorldOrSensorsThePanelIsEmpty) {
  struct Case {
    const char* what;
    std::function<tarvensim::TarvenSim()> sim;
  };
  const Case cases[] = {
      {"no model", [] { return tarvensim::TarvenSim{}; }},
      {"no world",
       [] {
         tarvensim::TarvenSim sim;
         sim.set_model(tarvenapp_test::panel_model("chain.xml"));
         return sim;
       }},
      {"no sensors", [] { return tarvenapp_test::sim_of(tarvenapp_test::panel_model("box_on_plane.xml")); }},
  };
  for (const Case& c : cases) {
    tarvenapp_test::PanelApp app(c.sim(), tarvenapp_test::editor(PlayState::Editor, false),
                                 std::make_shared<Sensors>());
    EXPECT_EQ(app.frame().text, "\n") << c.what << ": the log's closing line break alone";
  }
}

TEST(Sensors, AWorldWithoutSensorValuesFaultsNamingThem) {
  auto sim = tarvenapp_test::sim_of(tarvenapp_test::panel_model("chain.xml"));
  sim.instances.instances[0].state.remove<SensorData>();
  try {
    sensor_readings(*sim.model, sim.instances.instances[0].state);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Data not found: \"tarvensim_sensors::low::data::SensorData\"");
  }
}

}  // namespace
}  // namespace tarvenapp::ui::sensors
