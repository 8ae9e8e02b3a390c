#include "tarvenapp/gizmos/gizmos_setter.hpp"

#include "app_framework/gizmos/config.hpp"

namespace tarvenapp::gizmos {

namespace {

namespace afg = app_framework::gizmos;

/// Each setter writes one field of the settings, or of the default gizmo group.
struct Apply {
  app_framework::ecs::World& world;

  void operator()(const SetDrawCollider& s) const { set(&GizmosSettings::draw_collider, s.value); }
  void operator()(const SetDrawConvexCollider& s) const { set(&GizmosSettings::draw_convex_collider, s.value); }
  void operator()(const SetDrawJoint& s) const { set(&GizmosSettings::draw_joint, s.value); }
  void operator()(const SetDrawSite& s) const { set(&GizmosSettings::draw_site, s.value); }
  void operator()(const SetColliderColor& s) const { set(&GizmosSettings::collider_color, s.value); }
  void operator()(const SetJointColor& s) const { set(&GizmosSettings::joint_color, s.value); }
  void operator()(const SetJointSize& s) const { set(&GizmosSettings::joint_size, s.value); }
  void operator()(const SetLineWidth& s) const {
    auto store = world.get_resource_mut<afg::GizmoConfigStore>();
    if (!store || !store->read().find(tarven_utils::type_name<afg::DefaultGizmoConfigGroup>())) return;
    store->get_mut().config<afg::DefaultGizmoConfigGroup>().line_width = s.value;
  }

  template <class Field, class Value>
  void set(Field GizmosSettings::*field, const Value& value) const {
    if (auto settings = world.get_resource_mut<GizmosSettings>()) settings->get_mut().*field = value;
  }
};

}  // namespace

void apply_gizmos_setter(app_framework::ecs::World& world, const GizmosSetter& setter) {
  std::visit(Apply{world}, setter);
}

}  // namespace tarvenapp::gizmos
