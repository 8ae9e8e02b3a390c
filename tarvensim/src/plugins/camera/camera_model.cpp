/*
 * Converts the scene's cameras into the plugin's own records, stores them with a lookup by name,
 * and computes their initial world poses. `convert_vsd_camera` turns link names into link indices,
 * `CameraModel::make` builds the lookup, and `on_require_data_plugins` uses the link indices to
 * place the cameras. A camera is identified by its position in `cameras`, and both the name lookup
 * and the pose list follow that order.
 */
#include "tarvensim/plugins/camera/camera_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"

namespace tarvensim::plugins::camera {

using tarvensim_hl::model::Pose;

Camera convert_vsd_camera(const velkora_scene_descriptor::visuals::Camera& camera, std::optional<std::uint64_t> parent,
                          const tarvensim_hl::model::apparent::ApparentModel& apparent) {
  Camera out;
  out.link = parent;
  if (camera.track_target) {
    // A target name that matches no link is not an error: `track_target_link` simply keeps its
    // default.
    if (const auto found = apparent.link_names.find(*camera.track_target); found != apparent.link_names.end()) {
      out.track_target_link = found->second;
    }
  }
  // Both sides must differ from 1, so 640 x 1 counts as having no resolution, although the two
  // values are still copied.
  out.has_resolution = camera.resolution_x != 1 && camera.resolution_y != 1;
  out.resolution_x = camera.resolution_x;
  out.resolution_y = camera.resolution_y;
  out.name = camera.name;
  out.orientation = camera.orientation;
  out.position = camera.position;
  out.fovy = camera.fovy;
  out.track_position_speed = camera.track_position_speed;
  out.track_rotation_speed = camera.track_rotation_speed;
  out.znear = camera.znear;
  out.zfar = camera.zfar;
  out.orthographic = camera.orthographic;
  out.depth_only = camera.depth_only;
  out.position_track = camera.position_track;
  out.rotation_track = camera.rotation_track;
  return out;
}

// Only these two settings come from the scene. The rest, the link included, keep the defaults of
// `Camera`.
Camera system_camera(const velkora_scene_descriptor::visuals::FreeCamera& free_camera) {
  Camera out;
  out.fovy = free_camera.fovy;
  out.orthographic = free_camera.orthographic;
  return out;
}

std::expected<CameraModel, std::string> CameraModel::make(Camera system_camera, std::vector<Camera> cameras,
                                                          float azimuth, float elevation) {
  CameraModel model;
  // Unnamed cameras are skipped, so several may exist, but they cannot be found by name. The
  // stored positions hold only while `cameras` keeps its order.
  for (std::uint64_t i = 0; i < cameras.size(); ++i) {
    if (!cameras[i].name) continue;
    // `emplace` leaves an existing entry alone and reports false, which is how a repeated name is
    // noticed.
    if (!model.name_index.emplace(*cameras[i].name, i).second) {
      return std::unexpected(fmt::format("Camera name '{}' is not unique", *cameras[i].name));
    }
  }
  model.system_camera = std::move(system_camera);
  model.cameras = std::move(cameras);
  model.azimuth = azimuth;
  model.elevation = elevation;
  return model;
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> CameraModel::on_require_data_plugins(
    const tarvensim_core::model::Model& model) const {
  // The initial link poses must already be in the model's store. Their absence is treated as a
  // fault even if no camera is attached to a link.
  const auto* initial = model.store().try_get<tarvensim_hl::model::link::InitialLinkWorldPoses>();
  if (initial == nullptr) {
    tarven_utils::fault("Type not found: " +
                        tarvensim_core::anyset::quoted_type_name<tarvensim_hl::model::link::InitialLinkWorldPoses>());
  }
  std::vector<Pose> poses;
  poses.reserve(cameras.size());
  for (const Camera& camera : cameras) {
    const Pose local{camera.orientation, camera.position};
    // An attached camera's pose is relative to its link: with an unrotated link at (1, 0, 0), a
    // camera at (0, 0, 2) starts at (1, 0, 2). Without a link the local pose is already the world
    // pose.
    poses.push_back(camera.link ? tarven_utils::at_checked(initial->poses, *camera.link) * local : local);
  }
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> data;
  data.push_back(std::make_unique<CameraData>(std::move(poses)));
  return data;
}

// The result is a pointer because a model may hold no cameras, so test it before use.
const CameraModel* cameras(const tarvensim_core::model::Model& model) { return model.store().try_get<CameraModel>(); }

CameraModel* cameras_mut(tarvensim_core::model::Model& model) { return model.store_mut().try_get_mut<CameraModel>(); }

}  // namespace tarvensim::plugins::camera
