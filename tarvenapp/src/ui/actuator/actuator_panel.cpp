/*
 * Draws the actuator controls of each simulated world in one editor panel and writes the edits
 * back to that world's state within the same draw.
 */
#include "tarvenapp/ui/actuator/actuator_panel.hpp"

#include <imgui.h>

#include "../writable_sim.hpp"
#include "tarvenapp/ui/actuator/actuator_ui_provider.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::actuator {

void Actuator::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<Actuator>(app, default_title, false);
}

void Actuator::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  tarvensim::TarvenSim& sim = writable_sim(ctx.world);
  // Without a model there is nothing to list, and the panel stays empty.
  if (!sim.model) return;
  auto& worlds = sim.instances.instances;
  for (std::size_t w = 0; w < worlds.size(); ++w) {
    // The rows of every world have the same ids; the world's index keeps them apart.
    ImGui::PushID(static_cast<int>(w));
    // Built anew for each world and draw, so edits last only through `write_back`, which has to
    // follow `show`.
    ActuatorUiProvider provider(sim.model->store(), worlds[w].state);
    provider.show();
    ImGui::PopID();
    provider.write_back();
  }
}

}  // namespace tarvenapp::ui::actuator
