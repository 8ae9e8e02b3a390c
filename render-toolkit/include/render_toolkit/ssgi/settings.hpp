#pragma once

// The settings records of screen-space global illumination (one bounce of indirect
// diffuse light and screen-space reflections):
//   ScreenSpaceGlobalIllumination            per camera; its GPU record SsgiSettings (64 bytes)
//   ScreenSpaceGlobalIlluminationResolution  the trace resolution's divisor, named
//   SampleData                               the per-frame sampling record (24 bytes)
//   DenoiseParams                            one pass of the bilateral denoise (12 bytes, a
//                                            16-byte uniform element)
// All four are reflected and join the type registry when the program loads. Inserting
// the settings on a camera also gives it the depth and normal prepass markers.

#include <array>
#include <cstdint>
#include <tuple>

#include "app_framework/reflect/reflect.hpp"
#include "app_framework/render/core_3d.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssgi {

namespace reflect = app_framework::reflect;

/// The divisor of the view size at which rays are traced; the value is the divisor.
enum class ScreenSpaceGlobalIlluminationResolution : std::uint8_t { Full = 1, Half = 2, Quarter = 4, Eighth = 8 };

/// The variant's index: the number of trailing zero bits of its value.
std::uint32_t variant_index(ScreenSpaceGlobalIlluminationResolution resolution);

/// Field order is the GPU record's (std140, no padding): the shader names the last two
/// `target_size` and `viewport_size`.
struct ScreenSpaceGlobalIllumination {
  using Required = std::tuple<app_framework::render::DepthPrepass, app_framework::render::NormalPrepass>;

  std::uint32_t resolution_scale = 2;
  std::uint32_t num_ray = 2;
  std::uint32_t num_step = 8;
  float thickness = 0.25f;
  float intensity = 1.0f;
  std::uint32_t gi_denoise_offset = 3;
  std::uint32_t r_num_step = 32;
  std::uint32_t r_denoise_offset = 3;
  /// Render-target and viewport sizes in physical pixels (w, h, 1/w, 1/h), written by the
  /// render world each frame.
  std::array<float, 4> target{};
  std::array<float, 4> viewport{};

  bool operator==(const ScreenSpaceGlobalIllumination&) const = default;
  static constexpr auto fields() {
    using S = ScreenSpaceGlobalIllumination;
    return std::make_tuple(reflect::field("resolution_scale", &S::resolution_scale),
                           reflect::field("num_ray", &S::num_ray), reflect::field("num_step", &S::num_step),
                           reflect::field("thickness", &S::thickness), reflect::field("intensity", &S::intensity),
                           reflect::field("gi_denoise_offset", &S::gi_denoise_offset),
                           reflect::field("r_num_step", &S::r_num_step),
                           reflect::field("r_denoise_offset", &S::r_denoise_offset),
                           reflect::field("target", &S::target), reflect::field("viewport", &S::viewport));
  }
};
static_assert(sizeof(ScreenSpaceGlobalIllumination) == 64 && offsetof(ScreenSpaceGlobalIllumination, target) == 32 &&
              offsetof(ScreenSpaceGlobalIllumination, viewport) == 48);

struct SampleData {
  std::uint32_t index = 0;     ///< running sample counter of the view
  std::uint32_t subframe = 0;  ///< which cell of the resolution_scale² block is traced
  std::array<float, 2> offset{};           ///< per-frame jitter in [0, 1)
  std::array<float, 2> subframe_offset{};  ///< the traced cell's pixel offset in its block

  bool operator==(const SampleData&) const = default;
  static constexpr auto fields() {
    return std::make_tuple(reflect::field("index", &SampleData::index), reflect::field("subframe", &SampleData::subframe),
                           reflect::field("offset", &SampleData::offset),
                           reflect::field("subframe_offset", &SampleData::subframe_offset));
  }
};
static_assert(sizeof(SampleData) == 24 && offsetof(SampleData, subframe_offset) == 16);

struct DenoiseParams {
  std::array<std::int32_t, 2> radius{};  ///< pixel step between taps: (n, 0) horizontal, (0, n) vertical
  std::int32_t range = 0;                ///< the filter's radius term

  bool operator==(const DenoiseParams&) const = default;
  static constexpr auto fields() {
    return std::make_tuple(reflect::field("radius", &DenoiseParams::radius), reflect::field("range", &DenoiseParams::range));
  }
};
static_assert(sizeof(DenoiseParams) == 12);
/// A uniform element of DenoiseParams takes 16 bytes (its minimum binding size).
inline constexpr std::uint64_t denoise_params_binding_size = 16;

/// `requested` as the passes use it: below 2 → 1, 2 → 2, 3 or 4 → 4, 5 and above → 8.
std::uint32_t snap_resolution_scale(std::uint32_t requested);

/// The divisor for a render target of `pixel_count` pixels: the snapped request, at least
/// 2 above 1920 × 1080 pixels, at least 4 above 2560 × 1440 and 8 above 7680 × 4320.
std::uint32_t effective_resolution_scale(std::uint64_t pixel_count, std::uint32_t requested);

}  // namespace render_toolkit::ssgi

template <>
struct app_framework::reflect::EnumVariants<render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution> {
  using T = render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution;
  static constexpr std::array<std::pair<std::string_view, T>, 4> variants{
      {{"Full", T::Full}, {"Half", T::Half}, {"Quarter", T::Quarter}, {"Eighth", T::Eighth}}};
  static constexpr T default_value = T::Half;
};

TARVEN_TYPE_NAME(render_toolkit::ssgi::ScreenSpaceGlobalIllumination, "render_toolkit::ssgi::ScreenSpaceGlobalIllumination");
TARVEN_TYPE_NAME(render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution,
                 "render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution");
TARVEN_TYPE_NAME(render_toolkit::ssgi::SampleData, "render_toolkit::ssgi::SampleData");
TARVEN_TYPE_NAME(render_toolkit::ssgi::DenoiseParams, "render_toolkit::ssgi::DenoiseParams");
