#pragma once

// Textures that other parts of the system write at run time: one image shared by all
// scene instances, or an atlas of one tile per instance.

#include <cstdint>
#include <map>
#include <string>

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace render_toolkit::io::texture {

/// The largest side of an atlas.
inline constexpr std::uint64_t max_atlas_side = 16384;

struct DynamicTextureEntry {
  app_framework::asset::Handle<app_framework::image::Image> image;
  /// One tile's size: the descriptor's.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  /// The descriptor's channel count (the image always has four 8-bit channels).
  std::uint8_t channels = 0;
  bool srgb = true;
  /// One tile per instance was asked for and there are several instances (it stays so
  /// when the atlas fell back to one shared image).
  bool per_instance = false;
  std::uint32_t atlas_cols = 1;
  std::uint32_t atlas_rows = 1;
  /// Tiles in the atlas.
  std::uint32_t instance_count = 1;
};

/// The dynamic textures of a scene by name, kept on the scene's entity.
struct DynamicTextureMap {
  std::map<std::string, DynamicTextureEntry> textures;
};

/// The grid of an atlas for `instance_count` tiles: cols = ⌈√n⌉ (a 32-bit float root),
/// rows = ⌈n / cols⌉.
struct AtlasGrid {
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
};
AtlasGrid atlas_grid(std::uint32_t instance_count);

/// The entry of a dynamic texture (its image handle left for the caller) and the size of
/// its image: the atlas of `instance_count` tiles when `per_instance` and there are at
/// least two instances, else one tile. An atlas with a side beyond max_atlas_side falls
/// back to one tile with the logged error "Atlas for '<name>' would be <w>x<h>,
/// exceeding max 16384. Falling back to shared."
struct DynamicTextureLayout {
  DynamicTextureEntry entry;
  std::uint32_t image_width = 0;
  std::uint32_t image_height = 0;
};
DynamicTextureLayout dynamic_texture_layout(const std::string& name,
                                            const velkora_scene_descriptor::visuals::DynamicTextureDesc& desc,
                                            bool srgb, std::uint32_t instance_count);

/// The writable image: RGBA8 (sRGB or linear) of transparent black, in both worlds,
/// sampled with texture_sampler(1), one level.
app_framework::image::Image create_dynamic_image(std::uint32_t width, std::uint32_t height, bool srgb);

}  // namespace render_toolkit::io::texture

TARVEN_TYPE_NAME(render_toolkit::io::texture::DynamicTextureMap, "render_toolkit::io::texture::DynamicTextureMap");
