/*
 * Finishes a load once its scene has spawned. It takes the pending load that
 * RenderLoadModelCmd::apply stored, builds the first camera state, ties the client's texture ids
 * to the spawned images and sends the response that the client's launch is waiting for. The ids
 * are tied before the reply goes out, so they are ready when the client learns of the load.
 */
#include "tarven_render/load_model/on_scene_spawned.hpp"

#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/io/dynamic_texture.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/load_model/models_on_loading.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"

namespace tarven_render::load_model {

namespace {

namespace af = app_framework;
constexpr const char* kTarget = "tarven_render::load_model";

/// The rotation of a transform matrix whose axes may carry a scale: each axis
/// (column) normalised.
Eigen::Quaternionf rotation_of_axes(const Eigen::Affine3f& affine) {
  Eigen::Matrix3f axes = affine.linear();
  // A scaled axis such as (0, 2, 0) becomes (0, 1, 0). The quaternion conversion expects a pure
  // rotation and would give a wrong result with the scale left in.
  axes.colwise().normalize();
  return Eigen::Quaternionf(axes).normalized();
}

}  // namespace

// Takes the pose of the first system camera, or keeps the default pose when there is none. Two
// model cameras give the keys {0, 0} and {0, 1}, both set to true.
camera::CameraStateManager initial_camera_state(af::ecs::World& world, std::size_t model_cameras) {
  camera::CameraStateManager state;
  const auto system_cameras =
      af::ecs::query<af::ecs::Ref<af::transform::GlobalTransform>, af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(
          world)
          .items();
  if (!system_cameras.empty()) {
    const Eigen::Affine3f& affine = std::get<0>(system_cameras.front())->affine;
    state.system_position = affine.translation();
    state.system_rotation = rotation_of_axes(affine);
  }
  for (std::size_t i = 0; i < model_cameras; ++i) state.scene_cameras[{0, i}] = true;
  return state;
}

void on_scene_spawned(tarvenapp::app::SceneSpawnedContext context) {
  af::ecs::World& world = context.world;
  // The exchange empties the slot, so a load is answered once; a scene that spawns with no load
  // pending is logged and otherwise ignored.
  std::optional<PendingLoad> pending = std::exchange(world.resource<ModelsOnLoading>().pending, std::nullopt);
  if (!pending) {
    TARVEN_LOG_ERROR(kTarget, "{}", kNoPendingLoad);
    return;
  }
  if (!context.sim.model) tarven_utils::fault("Model not set");
  const auto* cameras = tarvensim::plugins::camera::cameras(*context.sim.model);
  if (!cameras) tarven_utils::fault("missing cameras module");
  LoadModelResponse response{initial_camera_state(world, cameras->cameras.size()), {}};
  // Takes the map out of the world to move its entries into the response; if there is no map, the
  // response lists no textures.
  if (auto spawned = world.remove_resource<render_toolkit::io::texture::DynamicTextureMap>())
    response.textures = std::move(spawned->textures);
  if (!pending->textures.empty()) {
    auto& images = world.resource<asset::IdAssetMap>();
    // Matches by name, so a texture known to only one side is skipped.
    for (const auto& [name, entry] : response.textures)
      if (const auto id = pending->textures.find(name); id != pending->textures.end())
        images.insert(id->second, entry.image, name);
  }
  // Sending fails when the client has stopped waiting. The scene stays loaded, so this is only a
  // warning.
  if (!std::move(pending->reply).send(std::move(response))) TARVEN_LOG_WARN(kTarget, "{}", kReplyDropped);
}

}  // namespace tarven_render::load_model
