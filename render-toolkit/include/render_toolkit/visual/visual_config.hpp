#pragma once

// The per-app visual settings that cameras and visuals are made with and the viewer's
// scenes panel edits: view distances, visible geometry groups and the screen-space
// effects (SSAO with its quality and thickness, order-independent transparency, and the
// SSGI value every camera's ScreenSpaceGlobalIllumination takes).

#include <cstdint>
#include <optional>
#include <utility>

#include "render_toolkit/ssao/settings.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/visuals/visual_settings.hpp"

namespace render_toolkit::visual {

struct VisualConfig {
  /// The distances (from, to) over which meshes fade in near the camera; none: near
  /// clipping is disabled.
  std::optional<std::pair<float, float>> start_view;
  /// The distances (from, to) over which meshes fade out far away.
  std::pair<float, float> end_view{49.0f, 50.0f};
  /// Bit g: geometry group g is shown.
  std::uint32_t group_mask = 7;

  bool ssao = false;
  ssao::ScreenSpaceAmbientOcclusionQualityLevel ssao_quality;
  float ssao_thickness = 0.25f;
  bool oit = false;
  bool ssgi_active = false;
  /// resolution_scale is the divisor (1, 2, 4 or 8); num_ray 1 … 16, num_step 1 … 64,
  /// thickness 0 … 10, intensity 0 … 16, gi_denoise_offset 0 … 3, r_num_step (the
  /// reflection ray count) 1 … 512, r_denoise_offset 0 … 3; target and viewport are the
  /// render world's per view.
  ssgi::ScreenSpaceGlobalIllumination ssgi;

  /// Takes the scene's switches and SSGI settings, clamped to the ranges above (0 counts
  /// become 1, a non-finite thickness 0.25 and intensity 1), with target and viewport
  /// zeroed. The resolution r (`resolution_override` when given) becomes the divisor
  /// 1 (r < 2), 2 (r = 2), 4 (r < 5) or 8.
  VisualConfig& set_render_effect(bool ssao_on, const velkora_scene_descriptor::visuals::SsgiSettings& settings,
                                  bool oit_on, std::optional<std::uint32_t> resolution_override);
};

}  // namespace render_toolkit::visual

TARVEN_TYPE_NAME(render_toolkit::visual::VisualConfig, "render_toolkit::visual::VisualConfig");
