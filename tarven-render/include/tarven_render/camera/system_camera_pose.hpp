#pragma once

// The system camera moved on the service (a drag in the window, a pose or view change):
// its pose for the client's mirror.

#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/service_event.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::camera {

/// Service event.
struct SetSystemCameraPose final : command::ServiceEvent {
  SetSystemCameraPose(std::optional<Eigen::Vector3f> position, std::optional<Eigen::Quaternionf> rotation)
      : position(position), rotation(rotation) {}
  /// Writes the parts present into the client's `CameraStateManager`.
  void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer& events) && override;

  std::optional<Eigen::Vector3f> position;
  std::optional<Eigen::Quaternionf> rotation;
};

/// The change tick up to which the system camera's moves have been reported.
struct ReportedSystemCameraTick {
  app_framework::ecs::Tick tick = 0;
};

/// Sends the system camera's pose, its translation and normalised rotation, when its
/// global transform changed since the last report (with the trace "SystemCamera
/// transform changed, sending to client"). While the event channel is full the move
/// stays unreported, to be sent by a later frame; a gone client drops it.
void report_system_camera_pose(app_framework::ecs::World& world,
                               const tarven_utils::channel::Sender<command::ServiceEventBox>& events);

}  // namespace tarven_render::camera
