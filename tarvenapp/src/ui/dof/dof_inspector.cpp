/*
 * Prints the joint positions and velocities of the first simulation instance as two text lines,
 * read afresh on each draw.
 */
#include "tarvenapp/ui/dof/dof_inspector.hpp"

#include <imgui.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "../writable_sim.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::dof {

// The format applies to each value: 1 and 0.5 become "1.00, 0.50". An empty span gives an empty
// string.
std::string dof_values_text(std::span<const float> values) { return fmt::format("{:.2f}", fmt::join(values, ", ")); }

void DofInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<DofInspector>(app, default_title, false);
}

void DofInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  tarvensim::TarvenSim& sim = writable_sim(ctx.world);
  // front() below needs at least one instance.
  if (sim.instances.instances.empty()) return;
  const auto& kinematics =
      sim.instances.instances.front().state.get<tarvensim_core::data::kinematics::DofKinematics>();
  ImGui::TextUnformatted("pos:");
  ImGui::TextUnformatted(dof_values_text(kinematics.dof_pos).c_str());
  ImGui::TextUnformatted("vel:");
  ImGui::TextUnformatted(dof_values_text(kinematics.dof_vel).c_str());
}

}  // namespace tarvenapp::ui::dof
