#pragma once

// Camera changes the client queues for the next frame. The service owns the camera
// entities; failures there go to the service world's error handler under the shell
// command's name, and the frame goes on.

#include <optional>
#include <variant>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/command/client_command.hpp"
#include "tarven_render/command/sync_command.hpp"

namespace tarven_render::camera {

/// Makes a scene camera, or with none the system camera, draw the window.
class ChangeMainCamera final : public command::SyncCommand {
public:
  explicit ChangeMainCamera(std::optional<MainCameraIndex> camera) : camera_(camera) {}
  void apply(app_framework::ecs::World& world) && override;
  const std::optional<MainCameraIndex>& camera() const { return camera_; }

private:
  std::optional<MainCameraIndex> camera_;
};

/// The system camera as a target.
struct SystemCameraTarget {
  bool operator==(const SystemCameraTarget&) const = default;
};
using CameraTarget = std::variant<SystemCameraTarget, MainCameraIndex>;

/// Switches a camera on or off; the client's mirror changes at once.
class SetCameraActive final : public command::SyncCommand, public command::ClientCommand {
public:
  SetCameraActive(CameraTarget target, bool active) : target_(target), active_(active) {}
  /// Sets the mirrored flag; a scene camera the mirror does not list is left alone
  /// (callers refuse it before queueing).
  void apply_to_client(framework::state::ClientStateRegistry& states) const override;
  /// Queues the shell's switch on the service's `DeferredCommands`, applied after the
  /// frame's update.
  void apply(app_framework::ecs::World& world) && override;
  const CameraTarget& target() const { return target_; }
  bool active() const { return active_; }

private:
  CameraTarget target_;
  bool active_;
};

/// Places the system camera; an absent part stays as it is.
class ChangeSystemCameraPose final : public command::SyncCommand {
public:
  ChangeSystemCameraPose(std::optional<Eigen::Vector3f> position, std::optional<Eigen::Quaternionf> rotation)
      : position_(position), rotation_(rotation) {}
  void apply(app_framework::ecs::World& world) && override;
  const std::optional<Eigen::Vector3f>& position() const { return position_; }
  const std::optional<Eigen::Quaternionf>& rotation() const { return rotation_; }

private:
  std::optional<Eigen::Vector3f> position_;
  std::optional<Eigen::Quaternionf> rotation_;
};

/// Orbits the system camera around a point (angles in degrees).
class ChangeSystemCameraView final : public command::SyncCommand {
public:
  ChangeSystemCameraView(Eigen::Vector3f lookat, float distance, float elevation, float azimuth)
      : lookat_(lookat), distance_(distance), elevation_(elevation), azimuth_(azimuth) {}
  void apply(app_framework::ecs::World& world) && override;

private:
  Eigen::Vector3f lookat_;
  float distance_;
  float elevation_;
  float azimuth_;
};

}  // namespace tarven_render::camera
