#pragma once

// The overlays drawn at the joint and site markers of the spawned worlds, placed by the
// markers' global transforms with scale ignored.

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/visual/gizmo_tags.hpp"

namespace tarvenapp::gizmos {

using JointMarkers =
    app_framework::ecs::Query<std::tuple<app_framework::transform::GlobalTransform, visual::JointGizmosTag>>;
using SiteMarkers = app_framework::ecs::Query<std::tuple<app_framework::transform::GlobalTransform, visual::SiteGizmosTag>>;

/// With `draw_joint`: an arrow along each revolute joint's axis, `joint_size` long; along
/// a limited slide joint's axis over its range clamped to [−10, 10]; along an unlimited
/// one as for a revolute joint. Ball joints draw nothing.
void joint_gizmos(app_framework::app::ResMut<app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>> gizmos,
                  app_framework::app::Res<GizmosSettings> settings, JointMarkers markers);

/// With `draw_site`: each site's shape (sphere, capsule, cylinder or box) in its colour.
void site_gizmos(app_framework::app::ResMut<app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>> gizmos,
                 app_framework::app::Res<GizmosSettings> settings, SiteMarkers markers);

}  // namespace tarvenapp::gizmos
