/*
 * Spawns what a scene needs once, however many worlds it has: the free camera with its head light,
 * the directional lights shared by several worlds, and the reflection probes. The shared lights
 * and probes have no scene entity above them, so they are tagged SceneWideVisual and removed by a
 * command when the next scene is set up. For that reason spawn_model_visuals has to run before
 * spawn_probes, or the queued removal would take the new probes too.
 */
#include "tarvenapp/visual/spawn_visuals.hpp"

#include <variant>

#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/render_utils/bake.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/command/change_ui_target_camera.hpp"
#include "tarvenapp/visual/camera/system_camera.hpp"
#include "tarvenapp/visual/scene_wide_visual.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim/plugins/lights/lights.hpp"
#include "visual_lookup.hpp"

namespace tarvenapp::visual {

namespace af = app_framework;
namespace vsd_visuals = velkora_scene_descriptor::visuals;

namespace {

constexpr const char* kTarget = "tarvenapp::visual";

/// Directional lights of every world at once, on the system camera's layers.
void spawn_shared_directional_lights(af::ecs::Commands& commands, const tarvensim_core::model::Model& model,
                                     const af::render::RenderLayers& layers, bool directional_shadows) {
  const auto* lights = model.store().try_get<tarvensim_hl::model::visual::Lights>();
  if (!lights) return;
  for (const tarvensim_hl::model::visual::Light& entry : lights->lights) {
    // Other kinds of light are passed over here because spawn_lights creates them separately in
    // each world.
    const auto* directional = std::get_if<vsd_visuals::DirectionalLight>(&entry.light.type_);
    if (!directional) continue;
    auto transform = render_toolkit::spawn::light::get_light_transform(entry.light);
    // A light whose transform cannot be worked out is reported and skipped, and the remaining
    // lights are still spawned.
    if (!transform) {
      TARVEN_LOG_WARN(kTarget, "{}", transform.error());
      continue;
    }
    const auto& color = entry.light.color;
    af::pbr::DirectionalLight light{.color = {color[0], color[1], color[2], 1.0f},
                                    .illuminance = directional->value.illuminance,
                                    .shadows_enabled = false,
                                    .shadow_depth_bias = 0.02f,
                                    .shadow_normal_bias = 1.8f};
    // Both the scene switch and the light itself must ask for shadows. The light is built with
    // shadows off and changed here, before it is spawned.
    const bool shadows = directional_shadows && entry.light.cast_shadows;
    light.shadows_enabled = shadows;
    // No parent is given, so removing a scene entity would not reach this light. The
    // SceneWideVisual tag is what lets DespawnSceneWideVisuals find it.
    af::ecs::EntityCommands spawned = commands.spawn(*transform, light, layers, SceneWideVisual{});
    if (shadows) {
      TARVEN_LOG_DEBUG(kTarget, "DirectionalLight '{}' spawned with shadow configuration",
                       entry.light.name.value_or("unnamed"));
      // The cascade setup is added only to lights that cast shadows. Four cascades cover distances
      // from 0.1 to 150, the first of them ending at 10, and neighbours overlap by a fifth.
      spawned.insert(af::pbr::CascadeShadowConfigBuilder{.num_cascades = 4,
                                                         .minimum_distance = 0.1f,
                                                         .maximum_distance = 150.0f,
                                                         .first_cascade_far_bound = 10.0f,
                                                         .overlap_proportion = 0.2f}
                         .build());
    }
  }
}

}  // namespace

// Queues the removal of the old shared visuals before spawning new ones, since both carry the same
// tag. Returns the free camera, which also becomes the UI's target camera.
af::ecs::Entity spawn_model_visuals(VisualSystemParams params, CameraTargets targets,
                                    const tarvensim_core::model::Model& model,
                                    const loader::SceneRenderAssets& render_assets, std::size_t world_count,
                                    const SceneSwitches& switches) {
  const camera::ShareCameraSetting settings =
      camera::ShareCameraSetting::new_(model, get_skybox_tex(render_assets.named_textures),
                                       get_envmap_tex(render_assets.named_textures), switches.ssao, switches.ssgi,
                                       switches.oit);
  const auto& camera_model = required_camera_model(model);
  // The previous scene's shared lights and probes hang under no scene entity.
  params.commands.queue(DespawnSceneWideVisuals{});
  // One set of layers, computed for all worlds, is used for the free camera, its head light and
  // the shared directional lights, so the camera sees what those lights illuminate.
  const af::render::RenderLayers layers = render_toolkit::render_layers_utils::default_system_render_layers(world_count, 8);
  const af::ecs::Entity camera =
      camera::spawn_system_camera(params.commands, targets.images, targets.window, camera_model, settings, layers);

  const vsd_visuals::HeadLight& head =
      tarvensim_core::query::query<const tarvensim::compiler::Visuals&>(model.store()).visual.head_light;
  // As a child of the camera, the head light turns with the view. It casts no shadows, whatever
  // the scene switches say.
  params.commands.spawn(af::pbr::DirectionalLight{.color = {head.color[0], head.color[1], head.color[2], 1.0f},
                                                  .illuminance = head.luminous_power,
                                                  .shadows_enabled = false,
                                                  .shadow_depth_bias = 0.02f,
                                                  .shadow_normal_bias = 1.8f},
                        render_toolkit::spawn::light::CameraHeadLight{}, layers, af::transform::ChildOf{camera});

  // With one world, spawn_lights creates the directional lights under that world's root. With
  // three worlds it skips them and they are spawned once here, so surfaces are not lit three times
  // over.
  if (world_count > 1) spawn_shared_directional_lights(params.commands, model, layers, switches.directional_shadows);
  // Queued after the camera's spawn, so the entity it names exists by the time the command is
  // applied.
  params.commands.queue(command::ChangeUITargetCamera{camera});
  return camera;
}

void spawn_probes(VisualSystemParams params, const tarvensim_core::model::Model& model,
                  const NamedTextures& named_textures) {
  // The probes share one diffuse map, found under this fixed name. Without it no probe is spawned,
  // even if the probes' own textures are present.
  const auto diffuse = named_textures.find("diff_env_map");
  if (diffuse == named_textures.end()) return;
  const vsd_visuals::Visual& visual =
      tarvensim_core::query::query<const tarvensim::compiler::Visuals&>(model.store()).visual;
  for (const vsd_visuals::Probe& probe : visual.probes) {
    // A probe that names no texture, or one that was not loaded, is left out without affecting the
    // others.
    if (!probe.texture) continue;
    const auto texture = named_textures.find(*probe.texture);
    if (texture == named_textures.end()) continue;
    // Position and scale are each read as three consecutive floats, so both must hold at least
    // three. The intensity is the scene-wide one, the same for every probe.
    const af::ecs::Entity spawned = render_toolkit::render_utils::spawn_probe(
        params.commands, diffuse->second.image, texture->second.image, Eigen::Vector3f(probe.position.data()),
        Eigen::Vector3f(probe.scale.data()), visual.env_map_intensity);
    // Without this tag the probe would outlive its scene, because it is given no parent here that
    // could take it along.
    params.commands.entity(spawned).insert(SceneWideVisual{});
  }
}

}  // namespace tarvenapp::visual
