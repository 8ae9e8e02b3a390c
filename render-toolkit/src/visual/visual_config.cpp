#include "render_toolkit/visual/visual_config.hpp"

#include <algorithm>
#include <cmath>

namespace render_toolkit::visual {

namespace {

std::uint32_t count_in(std::uint32_t value, std::uint32_t most) { return value == 0 ? 1 : std::min(value, most); }

float finite_in(float value, float most, float otherwise) {
  return std::isfinite(value) ? std::clamp(value, 0.0f, most) : otherwise;
}

std::uint32_t resolution_divisor(std::uint32_t r) { return r < 2 ? 1 : r == 2 ? 2 : r < 5 ? 4 : 8; }

}  // namespace

VisualConfig& VisualConfig::set_render_effect(bool ssao_on, const velkora_scene_descriptor::visuals::SsgiSettings& ssgi,
                                              bool oit_on, std::optional<std::uint32_t> resolution_override) {
  ssao = ssao_on;
  oit = oit_on;
  ssgi_active = ssgi.active;
  ssgi_state = {};
  ssgi_resolution_divisor = resolution_divisor(resolution_override.value_or(ssgi.resolution_scale));
  ray_count = count_in(ssgi.ray_count, 16);
  step_count = count_in(ssgi.step_count, 64);
  thickness = finite_in(ssgi.thickness, 10.0f, 0.25f);
  intensity = finite_in(ssgi.intensity, 16.0f, 1.0f);
  gi_denoise_offset = std::min(ssgi.gi_denoise_offset, 3u);
  r_ray_count = count_in(ssgi.r_ray_count, 512);
  r_denoise_offset = std::min(ssgi.r_denoise_offset, 3u);
  return *this;
}

}  // namespace render_toolkit::visual
