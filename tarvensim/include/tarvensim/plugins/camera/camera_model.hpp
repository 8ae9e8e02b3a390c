#pragma once

// The scene's cameras in a compiled model, and their world poses per world.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "velkora_scene_descriptor/visuals/camera.hpp"
#include "velkora_scene_descriptor/visuals/free_camera.hpp"

namespace tarvensim::plugins::camera {

using velkora_scene_descriptor::visuals::PositionTrack;
using velkora_scene_descriptor::visuals::RotationTrack;

/// One scene camera. Its pose is relative to its parent link (the world without
/// one). Speeds are rates per second; 0 or less follows the target at once.
struct Camera {
  /// User link index of the parent link.
  std::optional<std::uint64_t> link;
  /// The link the camera's track target names, when a link has that name.
  std::optional<std::uint64_t> track_target_link;
  /// Neither resolution is 1 (the scene's "unset" value).
  bool has_resolution = false;
  std::uint64_t resolution_x = 0;
  std::uint64_t resolution_y = 0;
  std::optional<std::string> name;
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  /// Where the camera renders; 0 (the default target) after compiling, set later by
  /// the application.
  std::uint64_t render_target = 0;
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// Vertical field of view, degrees.
  float fovy = 0.0f;
  float track_position_speed = 0.0f;
  float track_rotation_speed = 0.0f;
  float znear = 0.0f;
  float zfar = 0.0f;
  bool orthographic = false;
  bool depth_only = false;
  PositionTrack position_track = PositionTrack::Free;
  RotationTrack rotation_track = RotationTrack::Free;
};

/// The scene camera as the model keeps it: its fields copied, `link` = `parent`,
/// the track target resolved by link name, `render_target` 0.
Camera convert_vsd_camera(const velkora_scene_descriptor::visuals::Camera& camera, std::optional<std::uint64_t> parent,
                          const tarvensim_hl::model::apparent::ApparentModel& apparent);

/// The system camera of the scene's free camera: its field of view and projection,
/// identity pose, nothing else set.
Camera system_camera(const velkora_scene_descriptor::visuals::FreeCamera& free_camera);

/// Every scene camera (the world's first, then each link's, links in user link
/// order), the system camera and the free camera's view angles.
class CameraModel final : public tarvensim_core::anyset::Storable<CameraModel, tarvensim_core::plugin::Module> {
public:
  /// Indexes the named cameras; two cameras of one name give "Camera name '{}' is
  /// not unique".
  static std::expected<CameraModel, std::string> make(Camera system_camera, std::vector<Camera> cameras,
                                                      float azimuth, float elevation);

  /// One `CameraData` with every camera's initial world pose: a link camera's
  /// local pose placed by its link's initial world pose (`InitialLinkWorldPoses`),
  /// a world camera's own pose.
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;

  Camera system_camera;
  std::vector<Camera> cameras;
  /// Camera name → position in `cameras`.
  std::map<std::string, std::uint64_t> name_index;
  float azimuth = 0.0f;
  float elevation = 0.0f;
};

/// A camera's placement on the low-level body that carries it.
struct LowTrack {
  /// Global-transform index of the carrying body (0, the world, for world cameras).
  std::uint64_t body = 0;
  tarvensim_hl::model::Pose local;
};

/// One entry per camera, in `CameraModel::cameras` order.
class LowTrackModel final : public tarvensim_core::anyset::Storable<LowTrackModel, tarvensim_core::plugin::Module> {
public:
  LowTrackModel() = default;
  explicit LowTrackModel(std::vector<LowTrack> tracks) : tracks(std::move(tracks)) {}

  std::vector<LowTrack> tracks;
};

/// Each camera's current world pose, in `CameraModel::cameras` order.
class CameraData final : public tarvensim_core::anyset::Storable<CameraData, tarvensim_core::plugin::AnyData> {
public:
  CameraData() = default;
  explicit CameraData(std::vector<tarvensim_hl::model::Pose> poses) : poses(std::move(poses)) {}

  std::vector<tarvensim_hl::model::Pose> poses;
};

/// The model's cameras; null for a model compiled without cameras support.
const CameraModel* cameras(const tarvensim_core::model::Model& model);
CameraModel* cameras_mut(tarvensim_core::model::Model& model);

}  // namespace tarvensim::plugins::camera

TARVEN_TYPE_NAME(tarvensim::plugins::camera::CameraModel, "tarvensim::plugins::camera::CameraModel");
TARVEN_TYPE_NAME(tarvensim::plugins::camera::LowTrackModel, "tarvensim::plugins::camera::LowTrackModel");
TARVEN_TYPE_NAME(tarvensim::plugins::camera::CameraData, "tarvensim::plugins::camera::CameraData");
