#pragma once

// How a spawn configures rendering from the scene's visual settings: the SSGI resolution
// for the window, the environment (prefiltered or the uniform fallback), the dynamic
// texture tables, view distances, screen-space effects and shadow-map sizes.

#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "app_framework/ecs/commands.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarvenapp/loader/render_assets.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace tarvenapp::scene {

using WindowSize = Eigen::Vector2<std::uint32_t>;

/// The SSGI divisor for the window's pixels (none without a window), logging
/// "ssgi: auto-downgrading resolution_scale {} -> {} at scene load for {} render pixels"
/// when it differs from the requested one, then the effective scale and the window.
std::optional<std::uint32_t> ssgi_scale_at_load(const velkora_scene_descriptor::visuals::Visual& visual,
                                                std::optional<WindowSize> window_size);

/// Queues the prefilter request of a pending HDR environment, the uniform fallback
/// environment when a prebaked map is missing, and the dynamic texture tables.
void queue_environment_and_textures(app_framework::ecs::Commands& commands,
                                    const velkora_scene_descriptor::visuals::Visual& visual,
                                    const loader::SceneRenderAssets& render_assets);

/// View distances from the world bound's radius r (half its diagonal): far fade
/// ((z_far − 0.1)·r, z_far·r), near fade (0.01·r, 0.02·r) unless near clipping is
/// disabled; then the screen-space effects with the SSGI scale at load.
void configure_visual_config(render_toolkit::visual::VisualConfig& config, const tarvensim_core::model::Model& model,
                             const velkora_scene_descriptor::visuals::Visual& visual,
                             std::optional<std::uint32_t> ssgi_scale);

/// Queues the directional and point shadow-map sizes.
void queue_shadow_map_sizes(app_framework::ecs::Commands& commands,
                            const velkora_scene_descriptor::visuals::Visual& visual);

}  // namespace tarvenapp::scene
