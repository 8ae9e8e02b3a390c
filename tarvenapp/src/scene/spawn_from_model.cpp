/*
 * Replaces the scene on show with the one a compiled model describes. Everything that can be
 * refused with an error comes first; then the old scene goes, the render settings follow, and the
 * simulation takes over the model. Each requested world then gets a scene entity and, if it
 * simulates, an instance in the simulation. Entities and events go through the command queue,
 * while the simulation and the render world are written directly, so the order of the steps
 * matters on both sides.
 */
#include "tarvenapp/scene/spawn_from_model.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "render_toolkit/render_utils/save_probe_info_event.hpp"
#include "render_toolkit/scene/despawn_all_scenes.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "scene/log_target.hpp"
#include "scene_render_setup.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/gsrender/splat_render_assets.hpp"
#include "tarvenapp/loader/render_assets.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/ui/selection_info/assets_handle_key_event.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"
#include "velkora_profiler/scope_cost.hpp"

namespace tarvenapp::scene {

namespace af = app_framework;
using render_toolkit::scene::SceneInstanceSpec;

namespace {

// Reads a part the spawn cannot do without and faults, naming the type, when the model lacks it.
// The reference points into the model's store, so it must not be kept past the model's move into
// the simulation.
template <class T>
const T& required(const tarvensim_core::model::Model& model) {
  const T* found = model.store().try_get<T>();
  if (!found) tarven_utils::fault("Data not found: " + std::string(tarven_utils::type_name<T>()));
  return *found;
}

/// Textures are read relative to the scene file's folder, in the file's source.
af::asset::AssetPath base_path(const std::optional<std::filesystem::path>& file, const std::string& source) {
  // A model without file information gets an empty base. Otherwise "scenes/room/a.xml" gives the
  // folder "scenes/room", and a bare "a.xml" gives an empty folder, which is no fault.
  if (!file) return {};
  if (file->empty()) tarven_utils::fault("scene file path without a parent directory");
  af::asset::AssetPath base;
  base.source = source;
  base.path = file->parent_path();
  return base;
}

// One entry per keyframe in the model's order, so an entry's position is the keyframe's index. A
// keyframe without a name shows that index: "home", unnamed, "grasp" gives "home", "1", "grasp". A
// model without keyframes gives an empty list.
std::vector<std::string> keyframe_entries(const tarvensim_core::model::Model& model) {
  std::vector<std::string> entries;
  if (const auto* keyframes = model.store().try_get<tarvensim_hl::model::keyframe::KeyFrames>()) {
    for (std::size_t i = 0; i < keyframes->keyframes.size(); ++i)
      entries.push_back(keyframes->keyframes[i].name.value_or(std::to_string(i)));
  }
  return entries;
}

/// The constraint report feeds the panels; the mouse drag casts rays at once.
void switch_on_reports(tarvensim_core::model::Model& model) {
  // Both parts are optional; a model without one of them is left as it is.
  if (auto* report = model.store_mut().try_get_mut<tarvensim_core::pipeline::constraints::ConstraintsReportModel>())
    report->enabled = true;
  if (auto* broad_phase = model.store_mut().try_get_mut<tarvensim_broadphase::impls::model::BroadPhaseModel>())
    broad_phase->report_flags.workspace = true;
}

}  // namespace

// Takes the model over. When the render assets cannot be built it returns their error text, with
// the settings and the simulation untouched; a missing required part faults instead. On success
// `settings.instances` is left empty.
std::expected<void, std::string> spawn_from_model(tarvensim_core::model::Model model, const std::string& source,
                                                  io::vsd::SceneLoadingSettings& settings, SpawnSceneParams& params,
                                                  std::optional<Eigen::Vector2<std::uint32_t>> window_size) {
  const velkora_scene_descriptor::visuals::Visual visual = required<tarvensim::compiler::Visuals>(model).visual;
  std::optional<std::filesystem::path> file;
  // Copied out of the model, because the scene entities still need the path after the model has
  // been moved away.
  if (const auto* info = model.store().try_get<tarvensim::compiler::FileInfo>()) file = info->path;

  const std::optional<std::uint32_t> ssgi_scale = ssgi_scale_at_load(visual, window_size);
  const std::size_t world_count = settings.instances.size();
  // Counts the model's cameras once per world, whether or not a world asks for cameras: 3 cameras
  // in 40 worlds count as 120. A total equal to the limit still passes, and going over it only
  // sets a flag for the instances; the spawn goes on.
  const std::size_t total_cameras = required<tarvensim::plugins::camera::CameraModel>(model).cameras.size() * world_count;
  const bool too_many_cameras = total_cameras > kMaxSceneCameras;
  if (too_many_cameras) {
    TARVEN_LOG_INFO(kLogTarget, "Scene camera count({}) exceeds the defined limit of {}. Disable [visilibity_range] component.",
                    total_cameras, kMaxSceneCameras);
  }

  // Nothing changes before the render assets exist: a scene whose assets cannot be built
  // leaves the one on show simulating and drawing.
  const af::asset::AssetPath base = base_path(file, source);
  // More than 100 worlds force simplification even when the settings do not ask for it: 100 worlds
  // follow the setting, 101 do not.
  auto render_assets = loader::create_render_assets(model, params.asset_server, settings.simplify != 0 || world_count > 100,
                                                    base, static_cast<std::uint32_t>(world_count));
  if (!render_assets) return std::unexpected(render_assets.error().message());

  params.gizmos_settings.joint_color = visual.joint_color;
  params.gizmos_settings.bv_color = visual.bv_color;
  params.gizmos_settings.contact_force_color = visual.contact_force_color;
  af::ecs::Commands& commands = params.visual_params.commands;
  // Queued ahead of the spawns below, so that it meets the old scene and not the new one.
  commands.queue(render_toolkit::scene::DespawnAllScenes{});
  queue_environment_and_textures(commands, visual, *render_assets);
  // Built once from the model and handed to each instance in the loop below.
  const gsrender::GaussianSplatRenderAssets splat_assets =
      gsrender::create_gaussian_splat_render_assets(model, params.asset_server, base);
  configure_visual_config(params.visual_params.visual_config, model, visual, ssgi_scale);
  queue_shadow_map_sizes(commands, visual);

  // Takes effect at once, unlike the queued despawn. The main camera is forgotten with it, as it
  // belonged to the scene that is going away.
  params.sim.clear();
  params.render_world.main_camera = std::nullopt;
  // The first three effects need the consent of both sides: with `settings.ssao` true and
  // `visual.ssao` false, SSAO stays off. The last two follow the settings alone.
  const visual::SceneSwitches switches{.ssao = settings.ssao && visual.ssao,
                                       .ssgi = settings.ssgi && visual.ssgi.active,
                                       .oit = settings.oit && visual.oit,
                                       .directional_shadows = settings.directional_shadows,
                                       .lights_on_system_layers = settings.lights_on_system_layers};
  const visual::CameraTargets targets{params.image_assets, params.window};
  // Spawned once for the whole model, knowing the number of worlds; what belongs to a single world
  // follows in the loop.
  visual::spawn_model_visuals(params.visual_params, targets, model, *render_assets, world_count, switches);
  visual::spawn_probes(params.visual_params, model, render_assets->named_textures);
  // Positions and scales are copied as three floats each, so the event queued at the end does not
  // depend on `visual`, which is gone by the time it runs.
  render_toolkit::render_utils::SaveProbeInfoEvent probes;
  for (const auto& probe : visual.probes)
    probes.probes.push_back({Eigen::Vector3f(probe.position.data()), Eigen::Vector3f(probe.scale.data())});

  // Has to come before the move: afterwards this function reads the model through a const
  // reference only.
  switch_on_reports(model);
  // From here on `model` is moved from, and `installed` is the one to read.
  params.sim.set_model(std::move(model));
  const tarvensim_core::model::Model& installed = *params.sim.model;

  // Takes the list out of the settings, so the same settings do not spawn these worlds twice.
  // `world_count` was read before and keeps the number.
  const std::vector<SceneInstanceSpec> worlds = std::exchange(settings.instances, {});
  event::SceneSpawnedEvent spawned;
  for (std::size_t i = 0; i < worlds.size(); ++i) {
    const SceneInstanceSpec& spec = worlds[i];
    af::ecs::EntityCommands scene = commands.spawn(
        render_toolkit::scene::SceneMeta{.source = source, .path = file, .name = std::nullopt, .instance = spec},
        af::transform::Transform{}, af::transform::Visibility{});
    // Only simulated worlds take an instance, so an instance's index can differ from its world's:
    // of three worlds with the second not simulated, `spawned` lists three scenes but two
    // instances.
    if (spec.simulate) {
      const std::size_t instance = params.sim.alloc_instance();
      // A new instance starts paused or running as the editor stands; without an editor it keeps
      // its own default.
      if (params.editor) params.sim.instances.instances[instance].paused = params.editor->paused;
      spawned.instances.push_back(instance);
      scene.insert(SyncSceneVisualFromPhysics{instance}).insert(gizmos::MultibodyGizmos{});
    }
    spawned.scenes.push_back(scene.id());
    // With lights on system layers only world 0 may keep its lights: of three worlds asking for
    // them, worlds 1 and 2 get none.
    const visual::InstanceDescriptor descriptor{
        .world_index = i,
        .world_count = world_count,
        .scene_entity = scene.id(),
        .offset = spec.offset,
        .with_cameras = spec.with_cameras,
        .with_lights = spec.with_lights && !(i >= 1 && settings.lights_on_system_layers),
        .show_infinite_planes = spec.show_infinite_planes,
        .too_many_cameras = too_many_cameras};
    {
      // The braces end this measurement right after the visuals are spawned, keeping the keyframe
      // work out of it.
      VELKORA_SCOPE_COST(spawn_visual);
      visual::spawn_instance_visuals(installed, *render_assets, splat_assets, params.visual_params, targets, descriptor,
                                     switches);
    }
    // Skipped when no world simulates. Further simulated worlds write the same list again, as all
    // of them share one model.
    if (spec.simulate && params.keyframe_config) {
      params.keyframe_config->keyframes = keyframe_entries(installed);
      params.keyframe_config->selected = 0;
    }
  }
  // Copied here because `spawned` is moved into its command below.
  params.render_world.scenes = spawned.scenes;
  // Waits for the end of the loop, when each simulated world has its instance.
  params.sim.forward_kinematics();
  TARVEN_LOG_INFO(kLogTarget, "WorldModel and {} instances spawned", spawned.instances.size());

  // The names are copied, since `render_assets` ends with this function and the event is triggered
  // later.
  ui::selection_info::AssetsHandleKeyEvent names{render_assets->material_names, render_assets->mesh_names};
  // The three events are pushed behind the spawns, so their observers find the new entities in the
  // world. Each command owns its event, because it runs after this function's locals are gone.
  commands.push("trigger SceneSpawnedEvent", [spawned = std::move(spawned)](af::ecs::World& world) -> af::ecs::CommandResult {
    af::ecs::trigger(world, spawned);
    return {};
  });
  commands.push("trigger SaveProbeInfoEvent", [probes = std::move(probes)](af::ecs::World& world) -> af::ecs::CommandResult {
    af::ecs::trigger(world, probes);
    return {};
  });
  commands.push("trigger AssetsHandleKeyEvent", [names = std::move(names)](af::ecs::World& world) -> af::ecs::CommandResult {
    af::ecs::trigger(world, names);
    return {};
  });
  return {};
}

}  // namespace tarvenapp::scene
