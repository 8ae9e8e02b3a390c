#pragma once

// The collision geometry of every spawned world as line gizmos of the default group,
// redrawn each frame from the collider markers (`visual::ColliderGizmosTag`): each shape
// at its marker's position and rotation (scale dropped), in the static colour for
// colliders of the world link and mocap bodies and the collider colour for the rest.

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/visual/gizmo_tags.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::gizmos {

using DefaultGizmos = app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>;
using ColliderMarkers =
    app_framework::ecs::Query<std::tuple<app_framework::transform::GlobalTransform, visual::ColliderGizmosTag>>;

/// Draws nothing unless `draw_collider` or `draw_static_collider` is on and the
/// simulator holds a model. Faults when the model lacks `MeshModelSet`,
/// `ComplexLowCollisionShapes` ("Type not found: ...") or `LowPhyScene` ("Data not
/// found: ..."), and on a mesh geometry without a mesh name ("mesh path is not
/// specified") or a collider, mesh or hull id beyond its table.
void collider_gizmos(app_framework::app::ResMut<DefaultGizmos> gizmos, app_framework::app::Res<GizmosSettings> settings,
                     ColliderMarkers markers, app_framework::app::Res<tarvensim::TarvenSim> simulator);

}  // namespace tarvenapp::gizmos
