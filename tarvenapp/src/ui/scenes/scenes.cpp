/*
 * Draws the panel from top to bottom: lighting, then the visual settings if a VisualConfig
 * resource exists, then the keyframe row.
 */
#include "tarvenapp/ui/scenes/scenes.hpp"

#include "sections.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::scenes {

void Scenes::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<Scenes>(app, default_title, false);
}

void Scenes::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  app_framework::ecs::World& world = ctx.world;
  draw_lighting(world);
  if (auto config = world.get_resource_mut<render_toolkit::visual::VisualConfig>()) {
    // The distances are written back in every frame, so the resource counts as changed.
    render_toolkit::visual::VisualConfig& visual = config->get_mut();
    const bool distances_changed = draw_view_distances(visual);
    // The mode is shown as text only and cannot be switched from here.
    ImGui::TextUnformatted(visual.oit ? "OIT: On" : "OIT: Off");
    draw_geometry_groups(world, visual);
    // Runs only in a frame where a distance was edited, after draw_view_distances has had the
    // config to write to.
    if (distances_changed) apply_visibility_ranges(world, visual);
    draw_screen_space_effects(world, visual);
  }
  draw_keyframe_row(world);
}

}  // namespace tarvenapp::ui::scenes
