/*
 * Implements the camera controls of RenderApp. Calls that name a scene camera check it against
 * CameraStateManager first and return an error without queuing anything if it is unknown. Accepted
 * changes become commands for the service, and the main camera and the system pose are also
 * recorded in the client state.
 */
#include <memory>

#include "tarven_render/camera/camera_commands.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/capture/captures.hpp"
#include "tarven_render/client/render_app.hpp"

namespace tarven_render::client {

namespace {

constexpr const char* kInvalidSceneCamera = "invalid scene camera index";

bool is_scene_camera(const framework::state::ClientStateRegistry& states, const camera::MainCameraIndex& index) {
  return states.require<camera::CameraStateManager>().scene_cameras.contains(index);
}

}  // namespace

std::expected<void, std::string> RenderApp::set_main_camera(std::optional<std::size_t> camera) {
  std::optional<camera::MainCameraIndex> index;
  if (camera) {
    // Only cameras of scene 0 can be chosen: camera 2 becomes MainCameraIndex{0, 2}. Passing no
    // camera skips the check and clears the choice.
    index = camera::MainCameraIndex{0, *camera};
    if (!is_scene_camera(states_, *index)) return std::unexpected(kInvalidSceneCamera);
  }
  states_.require_mut<camera::CameraStateManager>().main_camera = index;
  states_.require_mut<command::CommandQueue>().push(std::make_unique<camera::ChangeMainCamera>(index));
  return {};
}

std::expected<void, std::string> RenderApp::set_camera_active(std::size_t scene, std::size_t camera, bool active) {
  const camera::MainCameraIndex index{scene, camera};
  if (!is_scene_camera(states_, index)) return std::unexpected(kInvalidSceneCamera);
  queue_cmd(std::make_unique<camera::SetCameraActive>(index, active));
  return {};
}

void RenderApp::set_system_camera_active(bool active) {
  queue_cmd(std::make_unique<camera::SetCameraActive>(camera::SystemCameraTarget{}, active));
}

// A second call before the next sync returns a task that already holds the duplicate-request
// error.
capture::CaptureTask RenderApp::capture_system_camera() {
  return states_.require_mut<capture::Captures>().req_capture(capture::SysCamera{0});
}

void RenderApp::set_system_camera_pose(std::optional<Eigen::Vector3f> position,
                                       std::optional<Eigen::Quaternionf> rotation) {
  auto& cameras = states_.require_mut<camera::CameraStateManager>();
  // An absent part keeps its stored value, and the command receives both optionals as given.
  if (position) cameras.system_position = *position;
  if (rotation) cameras.system_rotation = *rotation;
  states_.require_mut<command::CommandQueue>().push(std::make_unique<camera::ChangeSystemCameraPose>(position, rotation));
}

void RenderApp::set_system_camera_view(const Eigen::Vector3f& lookat, float distance, float elevation,
                                       float azimuth) {
  // Only a command is queued; the system pose stored on the client is left as it was.
  states_.require_mut<command::CommandQueue>().push(
      std::make_unique<camera::ChangeSystemCameraView>(lookat, distance, elevation, azimuth));
}

}  // namespace tarven_render::client
