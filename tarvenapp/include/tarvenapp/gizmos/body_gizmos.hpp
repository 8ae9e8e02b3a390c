#pragma once

// The overlays drawn from the simulation state of each world whose scene entity carries
// `MultibodyGizmos`, in simulation coordinates.

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "tarvenapp/gizmos/draw_gizmos_cache.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::gizmos {

using GizmoScenes = app_framework::ecs::Query<scene::SyncSceneVisualFromPhysics, app_framework::ecs::With<MultibodyGizmos>>;

/// Once per frame, nothing while the simulator holds no model: turns on the model's
/// report switches the overlays need (never off), draws the world axes, then per scene
/// the hierarchy, the initial bound, contacts, velocities and the broad-phase overlays.
/// Data a step has not published yet draw nothing.
void on_body_gizmos(app_framework::app::ResMut<tarvensim::TarvenSim> simulator, GizmoScenes scenes,
                    app_framework::app::ResMut<app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>> gizmos,
                    app_framework::app::Res<GizmosSettings> settings, app_framework::app::ResMut<DrawGizmosCache> cache);

}  // namespace tarvenapp::gizmos
