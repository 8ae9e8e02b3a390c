#pragma once

// The "Sensors" panel: the current values of every sensor of the first world.

#include <string>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::sensors {

/// One sensor as the panel shows it.
struct SensorReading {
  /// Its name, or "Unnamed".
  std::string name;
  /// Each value in fixed point with six decimals ("-0.500000").
  std::vector<std::string> values;
  bool operator==(const SensorReading&) const = default;
};

/// The model's sensors in their order with their values in `world`. Faults with
/// "Type not found: …" without the sensor modules, "Data not found: …" when the world
/// holds no sensor values, and for a sensor whose values lie outside them.
std::vector<SensorReading> sensor_readings(const tarvensim_core::model::Model& model,
                                           const tarvensim_core::data::InstanceState& world);

struct Sensors final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::sensors";
  static constexpr const char* default_title = "Sensors";

  void on_register(app_framework::app::App& app) const override;
  /// Per sensor its name, then its values side by side on one line. Nothing without a
  /// model, a world or sensors.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::sensors
