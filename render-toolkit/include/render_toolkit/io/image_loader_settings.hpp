#pragma once

// The settings of MipTextureLoader and their meta files. A meta file beside "sky.png"
// ("sky.png.meta") reads
//   (
//       meta_format_version: "1.0",
//       asset: Load(
//           loader: "render_toolkit::io::texture::MipTextureLoader",
//           settings: (
//               image_settings: (format: Guess, texture_format: None, is_srgb: true,
//                                sampler: Default, asset_usage: "MAIN_WORLD | RENDER_WORLD",
//                                array_layout: None),
//               gen_mipmaps: false,
//               enable_compression: false,
//               extract_skybox: Some((rows: 3, cols: 4, layout: [Ignore, Up, ...])),
//           ),
//       ),
//   )
// `image_settings`, `gen_mipmaps` and `enable_compression` are required, `extract_skybox`
// may be left out (none); in `image_settings` a field left out keeps its default. A
// sampler is `Default` or `Descriptor((address_mode_u: Repeat, mag_filter: Linear, ...))`
// with the descriptor's field names (a field left out keeps its default, `label` is
// `None` or `Some("text")`); asset usage is a string of MAIN_WORLD and RENDER_WORLD joined
// by " | " ("" for neither); an array layout is `RowCount(rows: n)` or `RowHeight(pixels: n)`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/image/image_loader.hpp"
#include "render_toolkit/io/notation.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace render_toolkit::io::texture {

using velkora_scene_descriptor::visuals::SkyboxLayout;

/// A sky image laid out as a grid of cells, each one cube face or unused.
struct SkyboxGrid {
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  /// What each cell is, row by row from the top, left to right.
  std::vector<SkyboxLayout> layout;
  bool operator==(const SkyboxGrid&) const = default;
};

struct WrappedImageLoaderSettings {
  app_framework::image::ImageLoaderSettings image_settings;
  /// A mip chain for images that stay uncompressed.
  bool gen_mipmaps = false;
  /// BC3 blocks with a full mip chain.
  bool enable_compression = false;
  /// Cut the image into a cube map.
  std::optional<SkyboxGrid> extract_skybox;
};

/// The loader's type path, the `loader` of its meta files.
inline constexpr std::string_view mip_texture_loader_type_path = "render_toolkit::io::texture::MipTextureLoader";

/// The settings as an object-notation record (without type name), and back.
notation::Value settings_to_notation(const WrappedImageLoaderSettings& settings);
std::expected<WrappedImageLoaderSettings, std::string> settings_from_notation(const notation::Value& value);

/// The meta file of an asset this loader loads with `settings`.
std::string write_settings_meta(const WrappedImageLoaderSettings& settings);
/// The settings of a meta file; refuses a file of another version, another loader or
/// another kind of asset entry than `Load`.
std::expected<WrappedImageLoaderSettings, std::string> read_settings_meta(std::string_view text);

}  // namespace render_toolkit::io::texture

TARVEN_TYPE_NAME(render_toolkit::io::texture::WrappedImageLoaderSettings,
                 "render_toolkit::io::texture::WrappedImageLoaderSettings");
