/*
 * Plans and creates textures whose pixels are supplied at run time. A texture is either one image
 * shared by all instances or an atlas with one tile per instance, laid out in a nearly square
 * grid. The layout function decides between them and reports the image size, and
 * create_dynamic_image makes a blank image of a given size.
 */
#include "render_toolkit/io/dynamic_texture.hpp"

#include <cmath>

#include "render_toolkit/io/texture_sampler.hpp"
#include "tarven_log/log.hpp"
#include "texture_log.hpp"

namespace render_toolkit::io::texture {

namespace image = app_framework::image;
namespace render = app_framework::render;

// The column count is the square root rounded up, and the rows are as many as then needed: 5
// instances give 3 columns and (5 + 2) / 3 = 2 rows, leaving one tile spare.
AtlasGrid atlas_grid(std::uint32_t instance_count) {
  const auto cols = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<float>(instance_count))));
  // No instances means no columns, which would otherwise divide by zero below.
  if (cols == 0) return {};
  return {cols, (instance_count + cols - 1) / cols};
}

DynamicTextureLayout dynamic_texture_layout(const std::string& name,
                                            const velkora_scene_descriptor::visuals::DynamicTextureDesc& desc,
                                            bool srgb, std::uint32_t instance_count) {
  DynamicTextureLayout layout;
  DynamicTextureEntry& entry = layout.entry;
  entry.width = desc.width;
  entry.height = desc.height;
  entry.channels = desc.channels;
  entry.srgb = srgb;
  // A single instance gains nothing from an atlas, so it uses the plain image.
  entry.per_instance = desc.per_instance && instance_count >= 2;
  layout.image_width = desc.width;
  layout.image_height = desc.height;
  if (!entry.per_instance) return layout;
  const AtlasGrid grid = atlas_grid(instance_count);
  // In 64 bits: a tile side times the grid may pass 2^32.
  const std::uint64_t atlas_w = std::uint64_t(desc.width) * grid.cols;
  const std::uint64_t atlas_h = std::uint64_t(desc.height) * grid.rows;
  if (atlas_w > max_atlas_side || atlas_h > max_atlas_side) {
    TARVEN_LOG_ERROR(texture_log_target, "Atlas for '{}' would be {}x{}, exceeding max {}. Falling back to shared.",
                     name, atlas_w, atlas_h, max_atlas_side);
    return layout;
  }
  entry.atlas_cols = grid.cols;
  entry.atlas_rows = grid.rows;
  entry.instance_count = instance_count;
  // The casts lose nothing, as both sides passed the limit above. Seven instances of a 128x64 tile
  // make a 3x3 grid and a 384x192 image.
  layout.image_width = static_cast<std::uint32_t>(atlas_w);
  layout.image_height = static_cast<std::uint32_t>(atlas_h);
  return layout;
}

image::Image create_dynamic_image(std::uint32_t width, std::uint32_t height, bool srgb) {
  image::Image out;
  out.width = width;
  out.height = height;
  out.format = srgb ? render::TextureFormat::Rgba8UnormSrgb : render::TextureFormat::Rgba8Unorm;
  out.asset_usage = image::RenderAssetUsages::Both;
  out.sampler = texture_sampler(1);
  // Four zero bytes per pixel: the image is transparent black until it is written.
  out.data.assign(std::size_t(width) * height * 4, std::byte{0});
  return out;
}

}  // namespace render_toolkit::io::texture
