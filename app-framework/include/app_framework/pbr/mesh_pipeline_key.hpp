#pragma once

// The key a mesh pipeline is specialised by, 64 bits:
//   bits 0–20   flags (below)
//   bits 21–23  blend mode (opaque, premultiplied alpha, multiply, alpha, additive as premultiplied)
//   bits 24–26  tonemapping method
//   bits 27–28  shadow filtering method
//   bits 29–31  log2 of the MSAA sample count
//   bits 32–36  the view's colour format (its index in mesh_pipeline_view_formats())
//   bit 37      order-independent transparency (the view has fragment lists)
// A view contributes format, samples, HDR, prepass flags, tonemapping, dither,
// environment map, fog and order-independent transparency; a material its blend mode
// and the may-discard flag.

#include <cstdint>
#include <optional>
#include <span>

#include "app_framework/render/texture_descriptor.hpp"

namespace app_framework::pbr {

enum class BlendModeKey : std::uint64_t { Opaque = 0, PremultipliedAlpha = 1, Multiply = 2, Alpha = 3, Additive = 4 };
enum class TonemapMethodKey : std::uint64_t { None = 0, AcesFitted = 1 };
enum class ShadowFilterMethodKey : std::uint64_t { Hardware2x2 = 0, Gaussian = 1, Temporal = 2 };

/// The colour formats a mesh pipeline (and the deferred lighting pass) can draw into.
std::span<const render::TextureFormat> mesh_pipeline_view_formats();

struct MeshPipelineKey {
  static constexpr std::uint64_t HDR = 1ull << 0;
  static constexpr std::uint64_t TONEMAP_IN_SHADER = 1ull << 1;
  static constexpr std::uint64_t DEBAND_DITHER = 1ull << 2;
  static constexpr std::uint64_t DEPTH_PREPASS = 1ull << 3;
  static constexpr std::uint64_t NORMAL_PREPASS = 1ull << 4;
  static constexpr std::uint64_t MOTION_VECTOR_PREPASS = 1ull << 5;
  static constexpr std::uint64_t DEFERRED_PREPASS = 1ull << 6;
  static constexpr std::uint64_t MAY_DISCARD = 1ull << 7;
  static constexpr std::uint64_t ENVIRONMENT_MAP = 1ull << 8;
  static constexpr std::uint64_t IRRADIANCE_VOLUME = 1ull << 9;
  static constexpr std::uint64_t SCREEN_SPACE_REFLECTIONS = 1ull << 10;
  static constexpr std::uint64_t DISTANCE_FOG = 1ull << 11;
  static constexpr std::uint64_t ATMOSPHERE = 1ull << 12;
  static constexpr std::uint64_t DEPTH_CLAMP_ORTHO = 1ull << 13;
  static constexpr std::uint64_t TEMPORAL_JITTER = 1ull << 14;
  static constexpr std::uint64_t READS_VIEW_TRANSMISSION_TEXTURE = 1ull << 15;
  static constexpr std::uint64_t LIGHTMAPPED = 1ull << 16;
  static constexpr std::uint64_t MORPH_TARGETS = 1ull << 17;
  static constexpr std::uint64_t VISIBILITY_RANGE_DITHER = 1ull << 18;
  /// The pipeline draws the prepass (depth and the prepass textures) rather than colour.
  static constexpr std::uint64_t PREPASS = 1ull << 19;
  static constexpr std::uint64_t DEFERRED_LIGHTING_PASS = 1ull << 20;
  /// Blended meshes (but multiply-blended ones) store their fragments into the view's lists.
  static constexpr std::uint64_t ORDER_INDEPENDENT_TRANSPARENCY = 1ull << 37;
  static constexpr std::uint64_t ALL_PREPASS_FLAGS = DEPTH_PREPASS | NORMAL_PREPASS | MOTION_VECTOR_PREPASS | DEFERRED_PREPASS;

  std::uint64_t bits = 0;

  /// The format's bits; faults with "Texture format is not supported by the pipeline"
  /// for a format not in mesh_pipeline_view_formats().
  static MeshPipelineKey from_view_format(render::TextureFormat format);
  /// Faults on a count that is not 1, 2, 4 or 8.
  static MeshPipelineKey from_msaa_samples(std::uint32_t samples);
  static MeshPipelineKey from_blend_mode(BlendModeKey mode);
  static MeshPipelineKey from_tonemap_method(TonemapMethodKey method);
  static MeshPipelineKey from_shadow_filter(ShadowFilterMethodKey method);

  render::TextureFormat view_format() const;
  std::uint32_t msaa_samples() const;
  BlendModeKey blend_mode() const;
  TonemapMethodKey tonemap_method() const;
  ShadowFilterMethodKey shadow_filter() const;
  bool has(std::uint64_t flags) const { return (bits & flags) == flags; }

  MeshPipelineKey operator|(MeshPipelineKey o) const { return {bits | o.bits}; }
  MeshPipelineKey operator|(std::uint64_t flags) const { return {bits | flags}; }
  auto operator<=>(const MeshPipelineKey&) const = default;
};

}  // namespace app_framework::pbr
