#pragma once

// The per-app visual settings that cameras and visuals are made with and the viewer's
// scenes panel edits: view distances, visible geometry groups and the screen-space
// effects (SSAO, order-independent transparency and SSGI with its parameters).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/visuals/visual_settings.hpp"

namespace render_toolkit::visual {

enum class SsaoQuality : std::uint8_t { Low, Medium, High, Ultra };

struct VisualConfig {
  /// The distances (from, to) over which meshes fade in near the camera; none: near
  /// clipping is disabled.
  std::optional<std::pair<float, float>> start_view;
  /// The distances (from, to) over which meshes fade out far away.
  std::pair<float, float> end_view{49.0f, 50.0f};
  /// Bit g: geometry group g is shown.
  std::uint32_t group_mask = 7;

  bool ssao = false;
  SsaoQuality ssao_quality = SsaoQuality::High;
  float ssao_thickness = 0.25f;
  bool oit = false;

  bool ssgi_active = false;
  /// The SSGI value's view-target and viewport words; the lighting passes fill them per view.
  std::array<std::uint32_t, 4> ssgi_state{};
  std::uint32_t ssgi_resolution_divisor = 2;  ///< 1, 2, 4 or 8
  std::uint32_t ray_count = 2;                ///< 1 … 16
  std::uint32_t step_count = 8;               ///< 1 … 64
  float thickness = 0.25f;                    ///< 0 … 10
  float intensity = 1.0f;                     ///< 0 … 16
  std::uint32_t gi_denoise_offset = 3;        ///< 0 … 3
  std::uint32_t r_ray_count = 64;             ///< 1 … 512
  std::uint32_t r_denoise_offset = 3;         ///< 0 … 3

  /// Takes the scene's switches and SSGI settings, clamped to the ranges above (0 counts
  /// become 1, a non-finite thickness 0.25 and intensity 1), and zeroes the state words.
  /// The resolution r (`resolution_override` when given) becomes the divisor 1 (r < 2),
  /// 2 (r = 2), 4 (r < 5) or 8.
  VisualConfig& set_render_effect(bool ssao_on, const velkora_scene_descriptor::visuals::SsgiSettings& ssgi,
                                  bool oit_on, std::optional<std::uint32_t> resolution_override);
};

}  // namespace render_toolkit::visual

TARVEN_TYPE_NAME(render_toolkit::visual::VisualConfig, "render_toolkit::visual::VisualConfig");
