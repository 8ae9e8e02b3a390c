/*
 * Applies one recorded gizmo setter to the world when its frame is applied.
 */
#include "tarven_render/gizmos/gizmos_settings_command.hpp"

namespace tarven_render::gizmos {

void GizmosSettingsCommand::apply(app_framework::ecs::World& world) && {
  tarvenapp::gizmos::apply_gizmos_setter(world, setter_);
}

}  // namespace tarven_render::gizmos
