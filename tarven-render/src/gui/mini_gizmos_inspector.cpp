/*
 * Offers a panel for the gizmo settings, built from ready-made frames for the camera frustum,
 * colliders, joints, sites and lines. The frames get the settings resource to edit, except the
 * line frame, which works from the world.
 */
#include "tarven_render/gui/mini_gizmos_inspector.hpp"

#include <string>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/ui/gizmos/gizmo_frames.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarven_render::gui {

void MiniGizmosInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<MiniGizmosInspector>(app, default_title, false);
}

void MiniGizmosInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  namespace frames = tarvenapp::ui::gizmos;
  using tarvenapp::gizmos::GizmosSettings;
  auto settings = ctx.world.get_resource_mut<GizmosSettings>();
  // The settings resource has to exist before the panel is drawn; without it drawing ends in a
  // fault that names the missing type.
  if (!settings)
    tarven_utils::fault("Resource does not exist: " + std::string(tarven_utils::type_name<GizmosSettings>()));
  frames::camera_frustum_frame(*settings);
  frames::collider_frame(*settings);
  frames::joint_frame(*settings);
  frames::site_frame(*settings);
  frames::line_frame(ctx.world);
}

}  // namespace tarven_render::gui
