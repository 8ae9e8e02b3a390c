/*
 * Draws the panel that edits the gizmo settings, with widgets writing straight into the settings'
 * fields. The draw fetches GizmosSettings mutably, faults if it is absent, and hands the same
 * handle to the frames in turn. The line frame comes last and takes the world instead, because it
 * edits a different resource.
 */
#include "tarvenapp/ui/gizmos/gizmos.hpp"

#include "rows.hpp"
#include "tarvenapp/ui/gizmos/gizmo_frames.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::gizmos {

namespace {

using tarvenapp::gizmos::GizmosSettings;

/// The physics overlays' rows, above the frames.
void overlay_rows(GizmosSettings& s) {
  toggle_row("Axes", nullptr, s.draw_axes);
  toggle_row("Hierachy", nullptr, s.draw_hierarchy);
  toggle_row("Contacts", nullptr, s.draw_contacts);
  // Tested after the switch has run, so the slider appears in the same frame in which contacts are
  // turned on.
  if (s.draw_contacts) ImGui::SliderFloat("Contact Scale", &s.contact_force_scale, 0.001f, 1.0f);
  toggle_row("InitBound", nullptr, s.draw_init_bound);
  toggle_row("BVHColliderAabb", "Contact: plane-Yellow, other-Red, none-Green", s.draw_collider_aabb);
  toggle_row("BoundingVolume", "Only for BVH broadphase", s.draw_bounding_volume);
  // The button joins the line of the item before it, so it has to follow its own toggle row
  // directly.
  color_button("##bounding_volume_color", s.bv_color);
  toggle_row("BVH", "Level 0 to 5+, Red to Green", s.draw_bvh);
  toggle_row("BpGrid", "Grid in broadphase", s.draw_bp_grid);
  toggle_row("Velocity", "Base linear velocity: Purple", s.draw_velocity);
}

}  // namespace

void Gizmos::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<Gizmos>(app, default_title, false);
}

void Gizmos::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  auto settings = ctx.world.get_resource_mut<GizmosSettings>();
  // Does not return, so the dereferences below are reached only with the resource present.
  if (!settings) missing_resource<GizmosSettings>();
  overlay_rows(settings->get_mut());
  camera_frustum_frame(*settings);
  collider_frame(*settings);
  joint_frame(*settings);
  site_frame(*settings);
  line_frame(ctx.world);
}

}  // namespace tarvenapp::ui::gizmos
