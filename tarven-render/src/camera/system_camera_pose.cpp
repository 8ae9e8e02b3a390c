#include "tarven_render/camera/system_camera_pose.hpp"

#include <memory>

#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"

namespace tarven_render::camera {

namespace af = app_framework;

void SetSystemCameraPose::apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer&) && {
  auto& cameras = states.require_mut<CameraStateManager>();
  if (position) cameras.system_position = *position;
  if (rotation) cameras.system_rotation = *rotation;
}

void report_system_camera_pose(af::ecs::World& world, const tarven_utils::channel::Sender<command::ServiceEventBox>& events) {
  auto& reported = world.init_resource<ReportedSystemCameraTick>();
  const af::ecs::Tick last = reported.tick;
  const auto moved = af::ecs::Query<af::ecs::Ref<af::transform::GlobalTransform>,
                                    af::ecs::With<render_toolkit::spawn::camera::SystemCamera>,
                                    af::ecs::Changed<af::transform::GlobalTransform>>(world, last, world.change_tick())
                         .items();
  if (moved.empty()) {
    reported.tick = world.change_tick();
    return;
  }
  TARVEN_LOG_TRACE("tarven_render::camera", "SystemCamera transform changed, sending to client");
  const Eigen::Affine3f& affine = std::get<0>(moved.front())->affine;
  // The rotation of the matrix with its axes scaled to unit length.
  const Eigen::Matrix3f axes = affine.linear().colwise().normalized();
  const Eigen::Quaternionf rotation = Eigen::Quaternionf(axes).normalized();
  // While the channel is full the move stays unreported: a later frame sends the pose
  // the camera has then. A client that is gone drops it.
  auto sent = events.try_send(std::make_unique<SetSystemCameraPose>(Eigen::Vector3f(affine.translation()), rotation));
  if (sent || sent.error().kind == tarven_utils::channel::TrySendKind::Disconnected) reported.tick = world.change_tick();
}

}  // namespace tarven_render::camera
