#include "gizmo_drawing.hpp"
#include "tarvenapp/gizmos/marker_isometry.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvenapp/gizmos/marker_gizmos.hpp"

namespace tarvenapp::gizmos {

namespace {

using velkora_scene_descriptor::multibody::joint::JointType;

/// How far a limited slide joint's arrow reaches either way.
constexpr float kSlideClamp = 10.0f;

}  // namespace

void joint_gizmos(app_framework::app::ResMut<DefaultGizmos> gizmos, app_framework::app::Res<GizmosSettings> settings,
                  JointMarkers markers) {
  if (!settings->draw_joint) return;
  const LinearRgba color = linear(settings->joint_color);
  DefaultGizmos& buffer = gizmos.get_mut();
  markers.for_each([&](const app_framework::transform::GlobalTransform& global, const visual::JointGizmosTag& joint) {
    if (joint.kind == JointType::Ball || !joint.axis) return;
    const Eigen::Isometry3f pose = marker_isometry(global);
    const Eigen::Vector3f axis = pose.linear() * *joint.axis;
    const Eigen::Vector3f anchor = pose.translation();
    if (joint.kind == JointType::Slide && joint.limited) {
      // From T + R·a·max(lower, −10) to T + R·a·min(upper, 10); a NaN bound takes the clamp.
      buffer.arrow(anchor + axis * tarven_utils::fmax(joint.lower, -kSlideClamp),
                   anchor + axis * tarven_utils::fmin(joint.upper, kSlideClamp), color);
      return;
    }
    buffer.arrow(anchor, anchor + axis * settings->joint_size, color);
  });
}

}  // namespace tarvenapp::gizmos
