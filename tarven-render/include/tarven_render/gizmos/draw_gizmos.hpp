#pragma once

#include "app_framework/ecs/world.hpp"

namespace tarven_render::gizmos {

/// Draws every record of the service's `GizmosCommands` resource, in list order, into
/// the framework's gizmo buffer of the default group for this frame; the list stays as
/// it is. Both resources are part of the service's set-up: a missing one is a fault.
void draw_gizmos(app_framework::ecs::World& world);

}  // namespace tarven_render::gizmos
