/*
 * Derives texture extents, buffer sizes and dispatch counts from the viewport, so that allocation
 * and recording agree. The hi-Z pyramid is padded to whole blocks of 64 pixels, and the noisy
 * tracing targets shrink by the resolution scale. Changing a rounding rule here affects both the
 * resources and the number of workgroups that cover them.
 */
#include <algorithm>

#include "render_toolkit/ssgi/screen_space_gi.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework::render;

namespace {

// Rounds the quotient up; d must not be zero. For example, 1080 by 8 gives 135, and 1081 by 8
// gives 136.
std::uint32_t divide_up(std::uint32_t n, std::uint32_t d) { return (n + d - 1) / d; }
// A multiple of 64 halves exactly six times, which the seven mips need. 1080 becomes 17 * 64 =
// 1088, whose last mip is 17 high. The minimum also covers an extent of zero.
std::uint32_t hi_z_extent(std::uint32_t n) { return std::max(64u, divide_up(n, 64) * 64); }

}  // namespace

Size2 hi_z_size(Size2 viewport) { return {hi_z_extent(viewport.width), hi_z_extent(viewport.height)}; }

// Partial blocks get a texel of their own, and neither side falls below 1, even for an empty
// viewport.
Size2 scaled_size(Size2 viewport, std::uint32_t s) {
  return {std::max(1u, divide_up(viewport.width, s)), std::max(1u, divide_up(viewport.height, s))};
}

std::array<TextureDescriptor, 14> ssgi_texture_descriptors(Size2 vp, std::uint32_t resolution_scale,
                                                          TextureFormat hi_z_format) {
  // CopySrc and CopyDst mark the textures that may be copied from and to; the prev_indirect and
  // prev_reflection textures are the two that accept copies.
  constexpr std::uint32_t C = TextureUsage::CopySrc, D = TextureUsage::CopyDst, T = TextureUsage::TextureBinding,
                          S = TextureUsage::StorageBinding, R = TextureUsage::RenderAttachment;
  const Size2 sc = scaled_size(vp, resolution_scale), hz = hi_z_size(vp);
  const auto texture = [](const char* label, Size2 size, std::uint32_t mips, TextureFormat format, std::uint32_t usage) {
    return TextureDescriptor{label, {size.width, size.height, 1}, mips, format, usage};
  };
  constexpr TextureFormat rgba = TextureFormat::Rgba16Float, r = TextureFormat::R16Float;
  return {
      texture("hierarchical_depth_texture", hz, 7, hi_z_format, C | T | S),
      texture("hierarchical_normal_texture", vp, 1, rgba, T | S),
      texture("ssgi_temp_texture", vp, 1, rgba, C | T | S),
      texture("ssgi_reflection_texture", vp, 1, rgba, C | T | S),
      texture("ssgi_reflection_pdf_texture", sc, 1, rgba, T | S),
      texture("ssgi_noisy_texture", sc, 1, rgba, C | T | S),
      texture("ssgi_reflection_noisy_texture", sc, 1, rgba, C | T | S),
      texture("ssgi_prev_indirect_texture", vp, 1, rgba, D | T | S),
      texture("ssgi_prev_reflection_texture", vp, 1, rgba, D | T | S),
      texture("ssgi_radiance_texture", vp, 1, rgba, C | T | S),
      texture("ssgi_texture", vp, 1, rgba, T | S),
      texture("ssgi_prev_radiance_texture", vp, 1, rgba, T | S | R),
      texture("ssao_texture", vp, 1, r, C | T | S),
      texture("surface_tags_texture", vp, 1, r, T | S),
  };
}

// The indirect arguments and the visibility can also be copied out, for inspection.
std::array<BufferDescriptor, 5> ssgi_buffer_descriptors(Size2 vp) {
  // Widening the first factor makes the whole product 64-bit. 1920 by 1080 needs 4 * 2073600 =
  // 8294400 bytes for a per-pixel buffer, while the tile list takes 4 * 240 * 135 = 129600.
  const std::uint64_t pixels = std::uint64_t{vp.width} * vp.height;
  const std::uint64_t tiles = std::uint64_t{divide_up(vp.width, 8)} * divide_up(vp.height, 8);
  return {
      BufferDescriptor{"extract_tags_buffer", 4 * pixels, BufferUsage::Storage},
      BufferDescriptor{"ray_list_buffer", 4 * pixels, BufferUsage::Storage},
      BufferDescriptor{"denoise_tile_list_buffer", 4 * tiles, BufferUsage::Storage},
      BufferDescriptor{"ray_counter_buffer", 12, BufferUsage::Storage | BufferUsage::CopyDst},
      BufferDescriptor{"indirect_args_buffer", 36, BufferUsage::Storage | BufferUsage::Indirect | BufferUsage::CopySrc},
  };
}

SsgiDispatchSizes ssgi_dispatch_sizes(Size2 vp) {
  const Size2 hz = hi_z_size(vp);
  // At 1920 by 1080 the hi-Z is 1920 by 1088. The first count is 240 by 135 tiles of 8 pixels. The
  // second divides exactly, giving 120 by 68, the size of mip 4. The third rounds up, because a
  // multiple of 64 need not be one of 128: 15 by 9.
  return {{divide_up(vp.width, 8), divide_up(vp.height, 8)},
          {hz.width / 16, hz.height / 16},
          {divide_up(hz.width, 128), divide_up(hz.height, 128)}};
}

}  // namespace render_toolkit::ssgi
