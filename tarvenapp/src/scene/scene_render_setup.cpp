/*
 * Sets up the rendering side of a scene at load: the SSGI scale for the window, the environment
 * light and run-time textures, the view range and effects, and the shadow map sizes. The queue
 * functions change the world through commands, while configure_visual_config writes directly into
 * the config it is given and takes an optional scale of the kind ssgi_scale_at_load returns.
 */
#include "scene_render_setup.hpp"

#include <fmt/format.h>

#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"
#include "render_toolkit/io/dynamic_texture.hpp"
#include "render_toolkit/scene/dynamic_texture_material_index.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "scene/log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/world_bound.hpp"

namespace tarvenapp::scene {

namespace af = app_framework;

namespace {

std::string debug_window(const std::optional<WindowSize>& size) {
  return size ? fmt::format("Some(UVec2({}, {}))", size->x(), size->y()) : std::string("None");
}

/// The standard materials sampling each run-time texture, by texture name.
render_toolkit::scene::DynamicTextureMaterialIndex material_index(const loader::SceneRenderAssets& assets) {
  render_toolkit::scene::DynamicTextureMaterialIndex index;
  for (const auto& [name, entry] : assets.texture_table) {
    const auto found = assets.materials_by_texture.find(af::asset::UntypedAssetId::of(entry.image.id()));
    // A texture that no material samples gets no entry, so a lookup by its name can come up empty.
    if (found == assets.materials_by_texture.end()) continue;
    for (const af::asset::UntypedAssetId& material : found->second) {
      // The untyped id is rebuilt below as a StandardMaterial id, which is valid only for ids of
      // that type; others are skipped.
      if (material.type != typeid(af::pbr::StandardMaterial)) continue;
      index.materials[name].push_back(af::asset::AssetId<af::pbr::StandardMaterial>{material.index, material.uuid});
    }
  }
  return index;
}

}  // namespace

std::optional<std::uint32_t> ssgi_scale_at_load(const velkora_scene_descriptor::visuals::Visual& visual,
                                                std::optional<WindowSize> window_size) {
  // Stays empty without a window size, so the caller then gets no scale rather than the requested
  // one.
  std::optional<std::uint32_t> effective;
  if (window_size) {
    const std::uint32_t requested = visual.ssgi.resolution_scale;
    // Raising each side to at least 1 keeps a window of size 0 from giving zero pixels. The 64-bit
    // operand prevents overflow: 70000 by 70000 is 4,900,000,000, which does not fit in 32 bits.
    const std::uint64_t pixels = std::uint64_t{std::max(window_size->x(), 1u)} * std::max(window_size->y(), 1u);
    effective = render_toolkit::ssgi::effective_resolution_scale(pixels, requested);
    if (*effective != requested) {
      TARVEN_LOG_INFO(kLogTarget, "ssgi: auto-downgrading resolution_scale {} -> {} at scene load for {} render pixels",
                      requested, *effective, pixels);
    }
  }
  TARVEN_LOG_INFO(kLogTarget, "ssgi: scene load effective resolution_scale {} for window {}",
                  tarven_utils::text::debug(effective), debug_window(window_size));
  return effective;
}

void queue_environment_and_textures(af::ecs::Commands& commands,
                                    const velkora_scene_descriptor::visuals::Visual& visual,
                                    const loader::SceneRenderAssets& render_assets) {
  if (render_assets.pending_env) {
    // The closure owns a copy of the entry, since the command may run after the borrowed
    // render_assets is gone; it is mutable so that the copy can be moved on into the resource.
    commands.push("queue_env_prefilter", [entry = *render_assets.pending_env](af::ecs::World& world) mutable
                                             -> af::ecs::CommandResult {
      world.init_resource<render_toolkit::env_prefilter::PendingEnvPrefilter>().entry = std::move(entry);
      return {};
    });
  }
  const auto& textures = render_assets.named_textures;
  // One missing map is enough: with only diff_env_map present, the uniform environment is still
  // inserted.
  if (!textures.contains("diff_env_map") || !textures.contains("spec_env_map")) {
    const auto& ambient = visual.ambient_light;
    commands.insert_resource(render_toolkit::simple_env::SimpleEnvConfig{
        .color = {ambient.color[0], ambient.color[1], ambient.color[2], 1.0f},
        .intensity = ambient.brightness,
        .enabled = true});
    // Meshes lit by the uniform environment; light-mapped ones get a dim black ambient.
    commands.insert_resource(
        af::pbr::AmbientLight{.color = {0.0f, 0.0f, 0.0f, 1.0f}, .brightness = 80.0f, .affects_lightmapped_meshes = true});
  }
  // The map and the material index come from the same texture table, so each name in the index
  // also exists in the map.
  commands.insert_resource(render_toolkit::io::texture::DynamicTextureMap{render_assets.texture_table});
  commands.insert_resource(material_index(render_assets));
}

void configure_visual_config(render_toolkit::visual::VisualConfig& config, const tarvensim_core::model::Model& model,
                             const velkora_scene_descriptor::visuals::Visual& visual,
                             std::optional<std::uint32_t> ssgi_scale) {
  const auto& bound = tarvensim_core::query::query<const tarvensim_hl::model::WorldBound&>(model.store());
  // Half the diagonal of the world's bounding box; a box of 6 by 8 by 0 gives 5.
  const float radius = 0.5f * (bound.max - bound.min).norm();
  // Distances scale with the radius, so one descriptor value suits small and large scenes. With
  // radius 5 and z_far 10 the end range is 49.5 to 50, and the start range below is 0.05 to 0.1.
  config.end_view = {(visual.z_far - 0.1f) * radius, visual.z_far * radius};
  if (visual.disable_near_clip)
    config.start_view = std::nullopt;
  else
    config.start_view = std::pair{0.01f * radius, 0.02f * radius};
  config.set_render_effect(visual.ssao, visual.ssgi, visual.oit, ssgi_scale);
}

// Both sizes are world resources, so one size serves all lights of a kind.
void queue_shadow_map_sizes(af::ecs::Commands& commands, const velkora_scene_descriptor::visuals::Visual& visual) {
  commands.insert_resource(af::pbr::DirectionalLightShadowMap{.size = visual.dir_shadow_size});
  commands.insert_resource(af::pbr::PointLightShadowMap{.size = visual.point_shadow_size});
}

}  // namespace tarvenapp::scene
