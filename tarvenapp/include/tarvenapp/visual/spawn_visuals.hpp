#pragma once

// The entities the engine draws for a spawned scene, built from a compiled model and its
// render assets. Every function only queues commands: the entities exist once the queue
// is applied. Once per scene: the system camera with its head light (and the shared
// directional lights when several worlds are shown) and the environment probes; once per
// world: its entity tree of links, cameras, lights, geometries with their meshes, Gaussian
// splats and the gizmo markers, then its `SceneVisualization`.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/image/image.hpp"
#include "render_toolkit/io/texture.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarvenapp/gsrender/splat_render_assets.hpp"
#include "tarvenapp/io/render/render_mesh_bundles.hpp"
#include "tarvenapp/loader/render_assets.hpp"
#include "tarvenapp/visual/camera/share_camera_setting.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvenapp::visual {

using NamedTextures = std::map<std::string, render_toolkit::io::texture::TextureHandle>;
using ImageHandle = app_framework::asset::Handle<app_framework::image::Image>;

/// What visual spawning writes through: the command queue and the visual settings.
struct VisualSystemParams {
  app_framework::ecs::Commands& commands;
  render_toolkit::visual::VisualConfig& visual_config;
};

/// Where cameras draw: the image store of their render targets and skyboxes, and the
/// window of window cameras (none headless).
struct CameraTargets {
  app_framework::asset::Assets<app_framework::image::Image>& images;
  std::optional<app_framework::ecs::Entity> window;
};

/// Scene-wide switches of the loading settings; `ssao`, `ssgi` and `oit` are already
/// ANDed with the scene's own.
struct SceneSwitches {
  bool ssao = true;
  bool ssgi = true;
  bool oit = true;
  bool directional_shadows = true;
  bool lights_on_system_layers = true;
};

/// One world to spawn.
struct InstanceDescriptor {
  std::size_t world_index = 0;
  std::size_t world_count = 1;
  app_framework::ecs::Entity scene_entity;
  Eigen::Vector3f offset = Eigen::Vector3f::Zero();
  bool with_cameras = true;
  bool with_lights = true;
  bool show_infinite_planes = true;
  /// The scene's cameras in all worlds exceed 31: no visibility ranges.
  bool too_many_cameras = false;
};

/// The quarter turn about X that stands the framework's +Y meshes (planes, capsules,
/// cylinders) on the descriptor's +Z axis.
Eigen::Quaternionf quarter_turn_x();

/// "skybox" when it is a skybox image; warns "warning: try to assign a non-skybox image to
/// camera skybox rendering" when it is not.
std::optional<ImageHandle> get_skybox_tex(const NamedTextures& named_textures);
/// "diff_env_map" and "spec_env_map", only when both exist.
std::optional<camera::EnvironmentMapSource> get_envmap_tex(const NamedTextures& named_textures);

/// First removes the previous scene's `SceneWideVisual`s; then the system camera on every
/// world's layers, its head light, the shared directional lights when `world_count` > 1,
/// and `ChangeUITargetCamera` to the system camera. Returns the system camera.
app_framework::ecs::Entity spawn_model_visuals(VisualSystemParams params, CameraTargets targets,
                                               const tarvensim_core::model::Model& model,
                                               const loader::SceneRenderAssets& render_assets, std::size_t world_count,
                                               const SceneSwitches& switches);

/// One environment probe per descriptor probe whose texture is named, lit by
/// "diff_env_map" (none without it); called after `spawn_model_visuals`, which removes the
/// previous scene's probes.
void spawn_probes(VisualSystemParams params, const tarvensim_core::model::Model& model,
                  const NamedTextures& named_textures);

/// The entity tree of one world, ending with `SceneVisualization` on its scene entity;
/// the splats share the scene's clouds of `splat_assets`.
void spawn_instance_visuals(const tarvensim_core::model::Model& model,
                            const loader::SceneRenderAssets& render_assets,
                            const gsrender::GaussianSplatRenderAssets& splat_assets, VisualSystemParams params,
                            CameraTargets targets, const InstanceDescriptor& instance,
                            const SceneSwitches& switches);

/// One geometry entity under `parent` with its meshes; `mesh_counter` grows by the meshes
/// spawned.
app_framework::ecs::Entity spawn_visual_geometry(const velkora_scene_descriptor::multibody::geom::Geometry& geometry,
                                                 std::size_t geometry_index,
                                                 const io::render::RenderMeshBundles& bundles,
                                                 VisualSystemParams params, app_framework::ecs::Entity parent,
                                                 bool no_frustum_cull, bool no_shadows,
                                                 const InstanceDescriptor& instance, std::size_t& mesh_counter);

}  // namespace tarvenapp::visual
