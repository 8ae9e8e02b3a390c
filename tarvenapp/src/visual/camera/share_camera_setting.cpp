/*
 * Collects from one model the settings that the scene cameras and the free camera share, and adds
 * the textures and effect switches the caller passes in. The scene bounds become a centre and half
 * extents, and the up axis index becomes a unit vector. The world radius is worked out from the
 * half extents on request, and the free camera's orbit distance rests on it.
 */
#include "tarvenapp/visual/camera/share_camera_setting.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/world_bound.hpp"

namespace tarvenapp::visual::camera {

namespace {

/// The unit vector of an up-axis index: 0 X, 1 Y, 2 Z.
Eigen::Vector3f axis_of(std::uint64_t index) {
  // An index above 2 names no component of a three-vector, so it has to be stopped before Unit
  // uses it.
  if (index > 2) tarven_utils::fault(fmt::format("invalid up axis index {}", index));
  return Eigen::Vector3f::Unit(static_cast<Eigen::Index>(index));
}

}  // namespace

ShareCameraSetting ShareCameraSetting::new_(const tarvensim_core::model::Model& model,
                                            std::optional<app_framework::asset::Handle<app_framework::image::Image>> skybox,
                                            std::optional<EnvironmentMapSource> environment_map, bool ssao, bool ssgi,
                                            bool oit) {
  using tarvensim::compiler::Visuals;
  using tarvensim::plugins::camera::CameraModel;
  using tarvensim_hl::model::WorldBound;
  const auto [cameras, visuals, bound] =
      tarvensim_core::query::query<const CameraModel&, const Visuals&, const WorldBound&>(model.store());
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& visual = visuals.visual;

  ShareCameraSetting settings;
  // Bounds from (-1, -2, 0) to (3, 2, 4) give half extents (2, 2, 2) and centre (1, 0, 2).
  settings.world_half_extents = (bound.max - bound.min) / 2.0f;
  settings.world_center = (bound.max + bound.min) / 2.0f;
  settings.skybox = std::move(skybox);
  settings.environment_map = std::move(environment_map);
  settings.haze = visual.haze;
  settings.up_axis = axis_of(scene.shape_axis);
  settings.near_factor = visual.z_near;
  settings.far_factor = visual.z_far;
  settings.free_azimuth = cameras.azimuth;
  settings.free_elevation = cameras.elevation;
  settings.environment_intensity = visual.env_map_intensity;
  // The two effects exclude each other and ssgi wins: with both requested, ssao ends up false and
  // ssgi true.
  settings.ssao = ssao && !ssgi;
  settings.ssgi = ssgi;
  settings.oit = oit;
  settings.disable_near_clip = visual.disable_near_clip;
  settings.aces_tonemapping = visual.tonemapping.method == velkora_scene_descriptor::visuals::ToneMappingMethod::Aces;
  return settings;
}

// This is half the diagonal of the bounding box, so half extents (2, 2, 1) give 3. The fallback of
// 1 keeps distances derived from it above zero when there are no extents.
float ShareCameraSetting::world_radius() const { return world_half_extents ? world_half_extents->norm() : 1.0f; }

}  // namespace tarvenapp::visual::camera
