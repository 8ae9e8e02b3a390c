/*
 * Turns scene settings into a render configuration, forcing the numbers into bounded ranges on the
 * way. set_render_effect rebuilds the ssgi block from scratch and returns the object for chaining.
 */
#include "render_toolkit/visual/visual_config.hpp"

#include <algorithm>
#include <cmath>

namespace render_toolkit::visual {

namespace {

// Zero becomes 1, so a count is at least one: with most = 16, 0 gives 1 and 40 gives 16.
std::uint32_t count_in(std::uint32_t value, std::uint32_t most) { return value == 0 ? 1 : std::min(value, most); }

// NaN would pass through std::clamp unchanged, so non-finite values take the fallback instead; -1
// gives 0.
float finite_in(float value, float most, float otherwise) {
  return std::isfinite(value) ? std::clamp(value, 0.0f, most) : otherwise;
}

// Rounds up to a power of two, at most 8: 0 and 1 give 1, 3 gives 4, 5 and above give 8.
std::uint32_t resolution_divisor(std::uint32_t r) { return r < 2 ? 1 : r == 2 ? 2 : r < 5 ? 4 : 8; }

}  // namespace

VisualConfig& VisualConfig::set_render_effect(bool ssao_on, const velkora_scene_descriptor::visuals::SsgiSettings& settings,
                                              bool oit_on, std::optional<std::uint32_t> resolution_override) {
  ssao = ssao_on;
  oit = oit_on;
  ssgi_active = settings.active;
  ssgi = ssgi::ScreenSpaceGlobalIllumination{};  // target and viewport zeroed
  // An override replaces the scene's scale but goes through the same rounding.
  ssgi.resolution_scale = resolution_divisor(resolution_override.value_or(settings.resolution_scale));
  ssgi.num_ray = count_in(settings.ray_count, 16);
  ssgi.num_step = count_in(settings.step_count, 64);
  ssgi.thickness = finite_in(settings.thickness, 10.0f, 0.25f);
  ssgi.intensity = finite_in(settings.intensity, 16.0f, 1.0f);
  ssgi.gi_denoise_offset = std::min(settings.gi_denoise_offset, 3u);
  ssgi.r_num_step = count_in(settings.r_ray_count, 512);
  ssgi.r_denoise_offset = std::min(settings.r_denoise_offset, 3u);
  return *this;
}

}  // namespace render_toolkit::visual
