#pragma once

// The physics debug overlays, redrawn every frame into the default gizmo group: world
// axes, link hierarchy, world bound, contacts, velocities, broad-phase boxes and grid
// (on_body_gizmos), joints, colliders, sites and the frusta of scene cameras. Every
// overlay is switched by `GizmosSettings`; all are off by default.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::gizmos {

/// Inserts `GizmosSettings` (defaults) and `DrawGizmosCache` (empty) unless present, and
/// adds to Update `on_body_gizmos` and, as one unordered group, `joint_gizmos`,
/// `collider_gizmos`, `site_gizmos` and `camera_frustum::camera_frustum_gizmos`.
class MultibodyGizmosPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::gizmos

TARVEN_TYPE_NAME(tarvenapp::gizmos::MultibodyGizmosPlugin, "tarvenapp::gizmos::MultibodyGizmosPlugin");
