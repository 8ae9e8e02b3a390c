/*
 * Lists the sensors of the loaded model with their current values as text. sensor_readings pairs
 * the sensor descriptions in the model's store with the values computed from one instance's state,
 * and draw prints the result. The readings are rebuilt for each draw, so they follow the
 * simulation without a cache.
 */
#include "tarvenapp/ui/sensors/sensors_panel.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include "tarvensim/tarvensim.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::sensors {

std::vector<SensorReading> sensor_readings(const tarvensim_core::model::Model& model,
                                           const tarvensim_core::data::InstanceState& world) {
  namespace query = tarvensim_core::query;
  // Both sensor modules are required; a missing one names its type.
  query::query<const tarvensim_sensors::low::model::SensorModel&>(model.store());
  const auto& named = query::query<const tarvensim_sensors::model::ApparentSensorModel&>(model.store());
  std::vector<SensorReading> out;
  for (const auto& sensor : named.sensors) {
    // A sensor without a name still gets a reading, under "Unnamed".
    SensorReading reading{sensor.name.value_or("Unnamed"), {}};
    // A reading holds as many strings as the sensor has values; 0.5 becomes "0.500000".
    for (const float value : tarvensim_sensors::model::sensor_values(model, world, sensor))
      reading.values.push_back(fmt::format("{:.6f}", value));
    out.push_back(std::move(reading));
  }
  return out;
}

void Sensors::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<Sensors>(app, default_title, false);
}

void Sensors::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  const auto& sim = ctx.world.resource<tarvensim::TarvenSim>();
  // Both checks come before the dereference and front(), which need a model and at least one
  // instance.
  if (!sim.model || sim.instances.instances.empty()) return;
  // Values are those of the first instance, however many there are.
  for (const SensorReading& reading : sensor_readings(*sim.model, sim.instances.instances.front().state)) {
    ImGui::TextUnformatted(reading.name.c_str());
    for (std::size_t i = 0; i < reading.values.size(); ++i) {
      // The name has its own line; the values share the next, since each one after the first is
      // pulled up beside the one before.
      if (i > 0) ImGui::SameLine();
      ImGui::TextUnformatted(reading.values[i].c_str());
    }
  }
}

}  // namespace tarvenapp::ui::sensors
