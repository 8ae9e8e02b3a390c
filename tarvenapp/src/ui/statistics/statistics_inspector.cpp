/*
 * Shows six counts for the loaded model, one to a line. They come from three places: the scene and
 * the apparent model through a SceneTreeViewer, and the actuator and sensor sets in the model's
 * store. Nothing is kept between draws, so a newly loaded model shows its own numbers at once.
 */
#include "tarvenapp/ui/statistics/statistics_inspector.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include "tarvensim/tarvensim.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::statistics {

std::array<std::string, 6> statistics_lines(const tarvensim_core::model::Model& model) {
  const tarvensim_hl::model::SceneTreeViewer viewer(model);
  const auto& actuators = model.store().get<tarvensim_actuator::apparent::ApparentActuatorSet>();
  const auto& sensors =
      tarvensim_core::query::query<const tarvensim_sensors::model::ApparentSensorModel&>(model.store());
  // The order here is the order on screen, and the fixed array size has to grow with any line
  // added.
  return {fmt::format("num dof vel = {}", viewer.scene().num_dof_vel),
          fmt::format("num dof pos = {}", viewer.scene().num_dof_pos),
          fmt::format("num joints = {}", viewer.apparent().joints.size()),
          fmt::format("num links = {}", viewer.apparent().links.size()),
          fmt::format("num actuator = {}", actuators.actuators.size()),
          fmt::format("num sensors = {}", sensors.sensors.size())};
}

void StatisticsInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<StatisticsInspector>(app, default_title, false);
}

void StatisticsInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  const auto& sim = ctx.world.resource<tarvensim::TarvenSim>();
  // The simulator can exist before a model is loaded; the panel then stays empty, as
  // statistics_lines needs a model.
  if (!sim.model) return;
  for (const std::string& line : statistics_lines(*sim.model)) ImGui::TextUnformatted(line.c_str());
}

}  // namespace tarvenapp::ui::statistics
