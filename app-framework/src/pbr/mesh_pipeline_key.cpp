/*
 * Packs the choices that tell mesh pipelines apart into bit fields of one 64-bit key, and reads
 * them back. Each from_ function returns a key with just its own field set, so keys for different
 * fields can be combined with a bitwise or. The getters shift and mask the same positions, so both
 * directions depend on the shared constants below.
 */
#include "app_framework/pbr/mesh_pipeline_key.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::pbr {

namespace {

// Fields must not overlap: blend takes bits 21–23, tonemap 24–26, shadow 27–28, MSAA 29–31 and
// format 32–36. The from_ functions do not mask, so a value too wide for its field would spill
// into the next one.
constexpr std::uint64_t blend_shift = 21, tonemap_shift = 24, shadow_shift = 27, msaa_shift = 29, format_shift = 32;
constexpr std::uint64_t three_bits = 0b111, two_bits = 0b11, five_bits = 0b11111;

using render::TextureFormat;
// A key stores the index into this array, so the order defines the key values, and five bits allow
// at most 32 entries.
constexpr std::array view_formats{
    TextureFormat::Rgba8Unorm,  TextureFormat::Rgba8UnormSrgb, TextureFormat::Bgra8Unorm,   TextureFormat::Bgra8UnormSrgb,
    TextureFormat::Rgba16Float, TextureFormat::Rgba32Float,    TextureFormat::Rg11b10Ufloat, TextureFormat::R8Unorm,
    TextureFormat::Rg8Unorm,    TextureFormat::R16Float,       TextureFormat::Rg16Float,     TextureFormat::R32Float,
    TextureFormat::Rg32Float};

}  // namespace

std::span<const TextureFormat> mesh_pipeline_view_formats() { return view_formats; }

MeshPipelineKey MeshPipelineKey::from_view_format(TextureFormat format) {
  const auto found = std::find(view_formats.begin(), view_formats.end(), format);
  if (found == view_formats.end()) tarven_utils::fault("Texture format is not supported by the pipeline");
  return {static_cast<std::uint64_t>(found - view_formats.begin()) << format_shift};
}

MeshPipelineKey MeshPipelineKey::from_msaa_samples(std::uint32_t samples) {
  if (samples == 0 || samples > 8 || !std::has_single_bit(samples))
    tarven_utils::fault(fmt::format("MSAA sample count {} is not 1, 2, 4 or 8", samples));
  // The exponent is stored, not the count: 4 samples become 2, and msaa_samples() returns 1 << 2 =
  // 4. A zero field therefore reads as one sample.
  return {static_cast<std::uint64_t>(std::countr_zero(samples)) << msaa_shift};
}

MeshPipelineKey MeshPipelineKey::from_blend_mode(BlendModeKey mode) {
  return {static_cast<std::uint64_t>(mode) << blend_shift};
}
MeshPipelineKey MeshPipelineKey::from_tonemap_method(TonemapMethodKey method) {
  return {static_cast<std::uint64_t>(method) << tonemap_shift};
}
MeshPipelineKey MeshPipelineKey::from_shadow_filter(ShadowFilterMethodKey method) {
  return {static_cast<std::uint64_t>(method) << shadow_shift};
}

TextureFormat MeshPipelineKey::view_format() const {
  const std::uint64_t index = (bits >> format_shift) & five_bits;
  // Five bits can hold up to 31, more than the array has entries, so a key not built by
  // from_view_format could index past its end.
  if (index >= view_formats.size()) tarven_utils::fault("Texture format is not supported by the pipeline");
  return view_formats[index];
}
std::uint32_t MeshPipelineKey::msaa_samples() const { return 1u << ((bits >> msaa_shift) & three_bits); }
BlendModeKey MeshPipelineKey::blend_mode() const { return BlendModeKey((bits >> blend_shift) & three_bits); }
TonemapMethodKey MeshPipelineKey::tonemap_method() const { return TonemapMethodKey((bits >> tonemap_shift) & three_bits); }
ShadowFilterMethodKey MeshPipelineKey::shadow_filter() const {
  return ShadowFilterMethodKey((bits >> shadow_shift) & two_bits);
}

}  // namespace app_framework::pbr
