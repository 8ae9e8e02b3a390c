/*
 * Converts parsed texture and height field assets into scene descriptor records. A texture takes
 * its pixels either from a file or from a builtin pattern, whose colours and size are gathered
 * first and then wrapped in the matching source type. A height field comes either from a file or
 * from inline elevations copied into a buffer. An unsupported texture kind is dropped with a
 * warning, while a height field with neither source is an error.
 */
#include "mjcf2vsd/common/texture.hpp"

#include <fmt/core.h>

#include "mjcf2vsd/common.hpp"
#include "mjcf_parser/elements/asset_data.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace mjcf2vsd::common {

namespace visuals = velkora_scene_descriptor::visuals;
namespace hfield_ns = velkora_scene_descriptor::hfield;
namespace model = mjcf_parser::model;
using common_compiler::error::LoadError;

namespace {

// An empty result means the kind has no counterpart; convert then warns and drops the texture. The
// switch has no default, so a compiler can point out an enumerator added later.
std::optional<visuals::TextureType> texture_type(model::TextureType type) {
  switch (type) {
    case model::TextureType::Cube: return std::nullopt;
    case model::TextureType::D2: return visuals::TextureType::D2;
    case model::TextureType::Skybox: return visuals::TextureType::Skybox;
    case model::TextureType::EnvHDR: return visuals::TextureType::EnvHDR;
    case model::TextureType::EnvDiff: return visuals::TextureType::EnvDiff;
    case model::TextureType::EnvSpec: return visuals::TextureType::EnvSpec;
    case model::TextureType::Probe: return visuals::TextureType::Probe;
  }
  return std::nullopt;
}

visuals::Mark mark(std::optional<model::BuiltInMark> mark) {
  // An unset mark and an explicit None give the same result.
  switch (mark.value_or(model::BuiltInMark::None)) {
    case model::BuiltInMark::None: return visuals::Mark::None_;
    case model::BuiltInMark::Edge: return visuals::Mark::Edge;
    case model::BuiltInMark::Cross: return visuals::Mark::Cross;
    case model::BuiltInMark::Random: return visuals::Mark::Random;
  }
  return visuals::Mark::None_;
}

/// Colours and size of a generated texture. A skybox is six square faces stacked
/// vertically, so its height is always 6 × width.
visuals::BuildinAttr builtin_attr(const model::Texture& texture, visuals::TextureType type) {
  // An unset size counts as 0. A skybox of width 256 gets height 1536, whatever height was
  // written.
  const float width = texture.width.value_or(0.0f);
  return visuals::BuildinAttr{
      .rgb1 = texture.rgb1.value_or(std::array<float, 3>{0.8f, 0.8f, 0.8f}),
      .rgb2 = texture.rgb2.value_or(std::array<float, 3>{0.5f, 0.5f, 0.5f}),
      .width = width,
      .height = type == visuals::TextureType::Skybox ? 6.0f * width : texture.height.value_or(0.0f),
      .mark = mark(texture.mark),
      .markrgb = texture.markrgb.value_or(std::array<float, 3>{1.0f, 1.0f, 1.0f}),
  };
}

// Picks the source by the builtin kind; an unset builtin means the texture comes from a file. The
// attributes are used only by the generated kinds, so a written file is ignored once a builtin is
// chosen.
visuals::TextureSource source(const model::Texture& texture, const visuals::BuildinAttr& attr) {
  switch (texture.builtin.value_or(model::Builtin::None)) {
    case model::Builtin::None:
      // The file is dereferenced on the next line, so a texture with neither file nor builtin is
      // treated as a broken precondition, not as a LoadError.
      if (!texture.file) tarven_utils::fault("texture file should be set when builtin is none");
      return visuals::TextureFile{*texture.file};
    case model::Builtin::Gradient: return visuals::TextureGradient{attr};
    case model::Builtin::Checker: return visuals::TextureChecker{attr};
    case model::Builtin::Flat: return visuals::TextureFlat{attr};
    case model::Builtin::Dynamic:
      // Only the size is taken from the attributes; colours and mark play no part. The channel
      // count defaults to 3 and per-instance storage to off.
      return visuals::TextureDynamic{visuals::DynamicTextureDesc{
          .width = tarven_utils::saturating_cast<std::uint32_t>(attr.width),
          .height = tarven_utils::saturating_cast<std::uint32_t>(attr.height),
          .channels = texture.nchannel.value_or(std::uint8_t{3}),
          .per_instance = texture.per_instance.value_or(false),
      }};
  }
  tarven_utils::fault("unreachable");
}

}  // namespace

std::optional<visuals::Texture> convert(model::Texture texture, const context::CompileOptions& options) {
  auto name = model::name(texture);
  const auto type = texture_type(texture.type_);
  // Checked before the source is built, so a cube texture is dropped without its file or builtin
  // being examined.
  if (!type) {
    TARVEN_LOG_WARN("mjcf2vsd::common", "Cube texture is not supported yet");
    return std::nullopt;
  }
  visuals::Texture out;
  out.name = std::move(name);
  out.source = source(texture, builtin_attr(texture, *type));
  out.type_ = *type;
  // Anything but an explicit Linear is stored as sRGB.
  out.color_space = texture.color_space == model::ColorSpace::Linear ? visuals::ColorSpace::Linear
                                                                      : visuals::ColorSpace::Srgb;
  out.gen_mipmaps = true;
  // Compression comes from the model-wide compile options, not from the texture element.
  out.compress = options.compress;
  out.grid_size = texture.gridsize;
  if (texture.gridlayout) out.grid_layout = convert_skybox_layout(*texture.gridlayout);
  return out;
}

// Turns one height field asset into a source. The first two size values are the horizontal extent
// and the third scales the height.
std::expected<hfield_ns::HFieldSource, LoadError> convert(model::HField hfield) {
  hfield_ns::HFieldSource out;
  // For a file-based field the counts may be unset and are then stored as 0.
  out.nrow = hfield.nrow.value_or(0);
  out.ncol = hfield.ncol.value_or(0);
  out.size = {hfield.size[0], hfield.size[1]};
  out.height_scale = hfield.size[2];
  // A file wins over inline elevations: when both are given, the elevations are not read.
  if (hfield.file) {
    out.source_type = hfield_ns::HFieldPath{*hfield.file, hfield.content_type};
    return out;
  }
  if (!hfield.elevation) {
    return std::unexpected(compile_error(
        fmt::format("Elevation must be written in .xml, if it's a non-file height field {}", hfield.info)));
  }
  // Validation guarantees nrow·ncol values; rows are appended last row first.
  std::vector<float> data;
  data.reserve(out.nrow * out.ncol);
  // The decrement sits in the condition because r is unsigned: the body sees nrow - 1 down to 0,
  // and nrow = 0 runs no pass. With 2 rows of 3, elevations 1 2 3 4 5 6 become 4 5 6 1 2 3.
  for (std::uint64_t r = out.nrow; r-- > 0;) {
    const auto row = hfield.elevation->begin() + static_cast<std::ptrdiff_t>(r * out.ncol);
    data.insert(data.end(), row, row + static_cast<std::ptrdiff_t>(out.ncol));
  }
  out.source_type = hfield_ns::HFieldBuffer{std::move(data), model::name(hfield)};
  return out;
}

// Maps each character of the layout to one grid cell, so the result is as long as the text has
// characters. Unknown characters, including lower-case letters and spaces, still take a cell as
// Unsupported, which keeps later cells at their positions.
std::vector<visuals::SkyboxLayout> convert_skybox_layout(std::string_view text) {
  std::vector<visuals::SkyboxLayout> layout;
  // One entry per Unicode scalar value: skip UTF-8 continuation bytes.
  for (const char c : text) {
    // A two-byte character such as "é" (C3 A9) gives one Unsupported entry: C3 reaches the switch
    // and A9 is skipped. Without this test it would take two cells.
    if ((static_cast<unsigned char>(c) & 0xC0u) == 0x80u) continue;
    switch (c) {
      case 'R': layout.push_back(visuals::SkyboxLayout::Right); break;
      case 'L': layout.push_back(visuals::SkyboxLayout::Left); break;
      case 'U': layout.push_back(visuals::SkyboxLayout::Up); break;
      case 'D': layout.push_back(visuals::SkyboxLayout::Down); break;
      case 'F': layout.push_back(visuals::SkyboxLayout::Front); break;
      case 'B': layout.push_back(visuals::SkyboxLayout::Back); break;
      case '.': layout.push_back(visuals::SkyboxLayout::Ignore); break;
      default: layout.push_back(visuals::SkyboxLayout::Unsupported); break;
    }
  }
  return layout;
}

}  // namespace mjcf2vsd::common
