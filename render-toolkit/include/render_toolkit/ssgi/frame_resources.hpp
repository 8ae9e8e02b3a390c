#pragma once

// The per-view, per-frame state of screen-space global illumination in the render world:
// the clamped settings and the sample sequence with their uniform buffers, the view's
// fourteen textures and five buffers, and the twenty bind groups the passes set.
// Sizes: vp is the physical viewport (the prepass and main textures have its size, so
// every SSGI texture does too), sc = max(1, ⌈vp / resolution_scale⌉) and hz = vp raised
// to at least 64 and rounded up to a multiple of 64 (the seven-level hi-Z pyramid).

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/texture_cache.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssgi {

/// Elements of the settings and sample-data buffers sit at multiples of this (or of the
/// device's minimum uniform-offset alignment when larger).
inline constexpr std::uint64_t ssgi_uniform_alignment = 32;

/// The views' `SsgiSettings` records of the frame (a render-world resource).
struct SsgiSettingsUniforms {
  std::shared_ptr<app_framework::render::DynamicUniformBuffer> buffer;
};
/// The views' `SampleData` records of the frame (a render-world resource).
struct SampleDataBuffer {
  std::shared_ptr<app_framework::render::DynamicUniformBuffer> buffer;
};
/// Each view's sample sequence, carried from frame to frame (a render-world resource).
struct SsgiSampleStates {
  std::map<app_framework::ecs::Entity, SampleData> views;
};

struct SsgiSettingsUniformOffset {
  std::uint32_t offset = 0;
};
struct SampleDataUniformOffset {
  std::uint32_t offset = 0;
};

/// The settings as the passes accept them: scale snapped to 1, 2, 4 or 8; ray and step
/// counts at least 1 and at most 16, 64 and 512; thickness in [0, 10] and intensity in
/// [0, 16] (their defaults when not finite); denoise strengths at most 3.
ScreenSpaceGlobalIllumination clamp_settings(const ScreenSpaceGlobalIllumination& settings);

/// The radical inverse of `k` in `base`: its digits mirrored behind the point.
float radical_inverse(std::uint32_t k, std::uint32_t base);

/// Advances `state` by one frame at resolution scale `s` (≥ 1) and returns the record to
/// upload: the counters after the step, the jitter and traced cell from before it.
///   offset           (Φ2(K), Φ3(K)) with K = ⌊index / s⌋, index ← (index + 1) mod 64 s
///   subframe_offset  cell of `subframe` in the s × s block (bit pairs of subframe, most
///                    significant cell bit first), subframe ← (subframe + 1) mod s²
SampleData advance_sample_data(SampleData& state, std::uint32_t s);

struct Size2 {
  std::uint32_t width = 0, height = 0;
  bool operator==(const Size2&) const = default;
};

/// vp raised to at least 64 and rounded up to a multiple of 64.
Size2 hi_z_size(Size2 viewport);
/// max(1, ⌈vp / s⌉) per axis.
Size2 scaled_size(Size2 viewport, std::uint32_t s);

/// The fourteen texture descriptors of a view, in the order of ScreenSpaceGiResources.
std::array<app_framework::render::TextureDescriptor, 14> ssgi_texture_descriptors(
    Size2 viewport, std::uint32_t resolution_scale, app_framework::render::TextureFormat hi_z_format);
/// The five buffer descriptors of a view, in the order of ScreenSpaceGiResources.
std::array<app_framework::render::BufferDescriptor, 5> ssgi_buffer_descriptors(Size2 viewport);

/// A view's textures and buffers (a render-world component, replaced each frame; the
/// texture cache returns the same textures while their descriptors stay the same, so the
/// histories survive).
struct ScreenSpaceGiResources {
  using Texture = app_framework::render::CachedTexture;
  using Buffer = std::shared_ptr<app_framework::render::Buffer>;
  Texture hierarchical_depth_texture;
  Texture hierarchical_normal_texture;
  Texture ssgi_temp_texture;
  Texture ssgi_reflection_texture;
  Texture ssgi_reflection_pdf_texture;
  Texture ssgi_noisy_texture;
  Texture ssgi_reflection_noisy_texture;
  Texture ssgi_prev_indirect_texture;
  Texture ssgi_prev_reflection_texture;
  Texture ssgi_radiance_texture;
  Texture ssgi_texture;
  Texture ssgi_prev_radiance_texture;
  Texture ssao_texture;
  Texture surface_tags_texture;

  Buffer extract_tags_buffer;
  Buffer ray_list_buffer;
  Buffer denoise_tile_list_buffer;
  Buffer ray_counter_buffer;
  Buffer indirect_args_buffer;
};

/// A view's bind groups (a render-world component, made each frame), named by label.
struct ScreenSpaceGiBindGroups {
  using Group = std::shared_ptr<app_framework::render::BindGroup>;
  Group ssgi_common_bind_group;
  Group hi_z_bind_group;
  Group hi_z_additional_bind_group;
  Group surface_tags_bind_group;
  Group prepare_bind_group;
  Group ssr_bind_group;
  Group ssr_spatial_bind_group;
  Group ssr_temporal_bind_group;
  Group ssr_denoise_bind_group1;
  Group ssr_denoise_bind_group2;
  Group ssid_bind_group;
  Group indirect_spatial_bind_group;
  Group temporal_bind_group;
  Group denoise_bind_group1;
  Group denoise_bind_group2;
  Group denoise_dynamic_bind_group;
  Group upsample_bind_group;
  Group tile_compact_bind_group;
  Group prepare_indirect_args_bind_group;
  Group resolve_bind_group;
};

}  // namespace render_toolkit::ssgi

TARVEN_TYPE_NAME(render_toolkit::ssgi::SsgiSettingsUniforms, "render_toolkit::ssgi::SsgiSettingsUniforms");
TARVEN_TYPE_NAME(render_toolkit::ssgi::SampleDataBuffer, "render_toolkit::ssgi::SampleDataBuffer");
TARVEN_TYPE_NAME(render_toolkit::ssgi::SsgiSampleStates, "render_toolkit::ssgi::SsgiSampleStates");
TARVEN_TYPE_NAME(render_toolkit::ssgi::SsgiSettingsUniformOffset, "render_toolkit::ssgi::SsgiSettingsUniformOffset");
TARVEN_TYPE_NAME(render_toolkit::ssgi::SampleDataUniformOffset, "render_toolkit::ssgi::SampleDataUniformOffset");
TARVEN_TYPE_NAME(render_toolkit::ssgi::ScreenSpaceGiResources, "render_toolkit::ssgi::ScreenSpaceGiResources");
TARVEN_TYPE_NAME(render_toolkit::ssgi::ScreenSpaceGiBindGroups, "render_toolkit::ssgi::ScreenSpaceGiBindGroups");
