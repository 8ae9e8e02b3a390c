#pragma once

// What every camera of one spawned scene shares: the world's size and centre, the sky and
// environment light, haze, the up axis, the view-distance factors, the free camera's
// angles and the screen-space effect switches.

#include <array>
#include <optional>

#include <Eigen/Core>

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::visual::camera {

/// The scene's prefiltered environment map.
struct EnvironmentMapSource {
  app_framework::asset::Handle<app_framework::image::Image> diffuse;
  app_framework::asset::Handle<app_framework::image::Image> specular;
};

struct ShareCameraSetting {
  /// Half the size of the model's world bound.
  std::optional<Eigen::Vector3f> world_half_extents;
  /// The centre of the world bound.
  std::optional<Eigen::Vector3f> world_center;
  std::optional<app_framework::asset::Handle<app_framework::image::Image>> skybox;
  std::optional<EnvironmentMapSource> environment_map;
  /// RGBA; only red, green and blue are used.
  std::optional<std::array<float, 4>> haze;
  /// Unit X, Y or Z.
  Eigen::Vector3f up_axis = Eigen::Vector3f::UnitZ();
  /// Near and far distances relative to the world radius.
  float near_factor = 0.0f;
  float far_factor = 0.0f;
  /// The free camera's angles, degrees.
  float free_azimuth = 0.0f;
  float free_elevation = 0.0f;
  float environment_intensity = 0.0f;
  /// Ambient occlusion is on only while global illumination is off.
  bool ssao = false;
  bool ssgi = false;
  bool oit = false;
  bool disable_near_clip = false;
  bool aces_tonemapping = false;

  /// The settings of `model`, from its `CameraModel`, `Visuals` and `WorldBound`
  /// (a missing one faults with "Type not found: {}") and its `LowPhyScene`'s up axis
  /// (missing: "Data not found: {}").
  static ShareCameraSetting new_(const tarvensim_core::model::Model& model,
                                 std::optional<app_framework::asset::Handle<app_framework::image::Image>> skybox,
                                 std::optional<EnvironmentMapSource> environment_map, bool ssao, bool ssgi, bool oit);

  /// R = |world_half_extents|, 1 without them.
  float world_radius() const;
};

}  // namespace tarvenapp::visual::camera
