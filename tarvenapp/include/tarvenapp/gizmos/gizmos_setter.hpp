#pragma once

// One change of the gizmo settings, as the render service's gizmo command carries it;
// the variant's index is the setter's number.

#include <variant>

#include "app_framework/ecs/world.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"

namespace tarvenapp::gizmos {

struct SetDrawCollider {
  bool value = false;
};
struct SetDrawConvexCollider {
  bool value = false;
};
struct SetDrawJoint {
  bool value = false;
};
struct SetDrawSite {
  bool value = false;
};
struct SetColliderColor {
  Rgb value{};
};
struct SetJointColor {
  Rgba value{};
};
/// The line width of the default gizmo group (its configuration, not a settings field).
struct SetLineWidth {
  float value = 0.0f;
};
struct SetJointSize {
  float value = 0.0f;
};

using GizmosSetter = std::variant<SetDrawCollider, SetDrawConvexCollider, SetDrawJoint, SetDrawSite, SetColliderColor,
                                  SetJointColor, SetLineWidth, SetJointSize>;

/// Applies `setter` to its resource (`GizmosSettings`, or the `GizmoConfigStore` for
/// the line width); does nothing when that resource is missing.
void apply_gizmos_setter(app_framework::ecs::World& world, const GizmosSetter& setter);

}  // namespace tarvenapp::gizmos
