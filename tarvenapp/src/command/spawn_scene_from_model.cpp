/*
 * Spawns a scene from an already loaded model. The command checks that the needed resources exist,
 * lets spawn_from_model fill a local command queue, and applies that queue itself, so the new
 * entities exist before the SSGI settings are spread over the cameras. A failed spawn is reported
 * twice, as a queued SceneLoadFailed event and as the command's error. The model is used up by the
 * attempt, so each command can spawn once.
 */
#include "tarvenapp/command/spawn_scene_from_model.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/scene/spawn_from_model.hpp"

namespace tarvenapp::command {

namespace af = app_framework;

namespace {

constexpr const char* kTarget = "tarvenapp::command";

// For "sim" this gives "tarvenapp::command::SpawnSceneParams::sim".
std::string missing(const char* field) { return fmt::format("tarvenapp::command::SpawnSceneParams::{}", field); }

/// The first resource of the spawn parameters that is missing.
std::optional<std::string> missing_resource(const af::ecs::World& world) {
  // Covers the resources that apply later fetches without a check. The editor and the keyframe
  // config are optional there and so not listed; a resource newly required by the parameters
  // belongs here too.
  if (!world.contains_resource<tarvensim::TarvenSim>()) return missing("sim");
  if (!world.contains_resource<af::asset::AssetServer>()) return missing("asset_server");
  if (!world.contains_resource<af::asset::Assets<af::image::Image>>()) return missing("image_assets");
  if (!world.contains_resource<render_toolkit::visual::VisualConfig>()) return missing("visual_params");
  if (!world.contains_resource<render::RenderWorld>()) return missing("render_world");
  if (!world.contains_resource<gizmos::GizmosSettings>()) return missing("gizmos_settings");
  return std::nullopt;
}

struct PrimaryWindow {
  af::ecs::Entity entity;
  /// Physical pixels, each side at least 1.
  Eigen::Vector2<std::uint32_t> size;
};

std::optional<PrimaryWindow> primary_window(af::ecs::World& world) {
  for (const af::ecs::Entity entity :
       af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).entities()) {
    const auto* window = world.get<af::window::Window>(entity);
    // An entity that has the marker but no Window component is passed over in favour of the next
    // one.
    if (!window) continue;
    // A window reported as 0 by 720 becomes 1 by 720, so later size arithmetic, such as an aspect
    // ratio, doesn't meet a zero.
    return PrimaryWindow{entity,
                         {std::max(window->resolution.physical_width, 1u), std::max(window->resolution.physical_height, 1u)}};
  }
  return std::nullopt;
}

std::string debug_size(const std::optional<PrimaryWindow>& window) {
  // A 1280 by 720 window reads "Some(UVec2(1280, 720))".
  return window ? fmt::format("Some(UVec2({}, {}))", window->size.x(), window->size.y()) : std::string("None");
}

/// Every camera, new or old, uses the scene's effective SSGI settings.
void apply_ssgi_to_cameras(af::ecs::World& world) {
  const auto& config = world.resource<render_toolkit::visual::VisualConfig>();
  // With SSGI inactive the cameras keep the settings they have.
  if (!config.ssgi_active) return;
  // Taken as a copy, so the inserts below don't depend on a reference into the world they change.
  const render_toolkit::ssgi::ScreenSpaceGlobalIllumination ssgi = config.ssgi;
  // Only cameras that already carry the component are updated; the others don't gain SSGI here.
  const std::vector<af::ecs::Entity> cameras =
      af::ecs::query<af::ecs::Entity, af::ecs::With<render_toolkit::ssgi::ScreenSpaceGlobalIllumination>>(world)
          .entities();
  for (const af::ecs::Entity camera : cameras) world.insert(camera, ssgi);
}

}  // namespace

af::ecs::CommandResult SpawnSceneFromModel::apply(af::ecs::World& world) {
  if (!model) tarven_utils::fault("SpawnSceneFromModel applied twice");
  io::vsd::SceneLoadingSettings spawn = settings.value_or(io::vsd::SceneLoadingSettings{});
  const std::optional<PrimaryWindow> window = primary_window(world);
  TARVEN_LOG_INFO(kTarget, "primary window size at scene load: {}", debug_size(window));
  // Returns before the model is moved, so after this error the command still holds it.
  if (auto absent = missing_resource(world)) return std::unexpected(std::move(*absent));

  // A local queue lets this function decide when the spawn commands take effect.
  af::ecs::CommandQueue queue;
  af::ecs::Commands commands(world, queue);
  scene::SpawnSceneParams params{
      .visual_params = {commands, world.resource<render_toolkit::visual::VisualConfig>()},
      .sim = world.resource<tarvensim::TarvenSim>(),
      .asset_server = world.resource<af::asset::AssetServer>(),
      .image_assets = world.resource<af::asset::Assets<af::image::Image>>(),
      .editor = world.get_resource<velkora_editor::editor::Editor>(),
      .keyframe_config = world.contains_resource<ui::scenes::KeyframeConfig>()
                             ? &world.resource<ui::scenes::KeyframeConfig>()
                             : nullptr,
      .render_world = world.resource<render::RenderWorld>(),
      .gizmos_settings = world.resource<gizmos::GizmosSettings>(),
      .window = window ? std::optional(window->entity) : std::nullopt};
  const std::optional<Eigen::Vector2<std::uint32_t>> size = window ? std::optional(window->size) : std::nullopt;
  auto spawned = scene::spawn_from_model(std::move(*model), source.value_or(""), spawn, params, size);
  // Moving from the optional's value leaves the optional itself engaged. Without the reset, a
  // second apply would pass the check at the top and spawn a moved-from model.
  model.reset();
  if (!spawned) {
    event::queue_scene_load_event(commands, {event::SceneLoadFailed{spawned.error()}});
    // Needed on the failure path too, or the event would be lost with the queue. Commands that
    // spawn_from_model queued before failing are applied along with it.
    queue.apply(world);
    return std::unexpected(spawned.error());
  }
  queue.apply(world);
  // Must follow the apply, since cameras still waiting in the queue would be missed by the query.
  apply_ssgi_to_cameras(world);
  return {};
}

}  // namespace tarvenapp::command
