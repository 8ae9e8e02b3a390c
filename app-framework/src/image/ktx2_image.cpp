#include "app_framework/image/ktx2_image.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "ktx/reader.hpp"

namespace app_framework::image {

namespace {

std::optional<render::TextureFormat> texture_format(std::uint32_t vk_format) {
  using render::TextureFormat;
  switch (vk_format) {
    case 9: return TextureFormat::R8Unorm;
    case 16: return TextureFormat::Rg8Unorm;
    case 37: return TextureFormat::Rgba8Unorm;
    case 43: return TextureFormat::Rgba8UnormSrgb;
    case 44: return TextureFormat::Bgra8Unorm;
    case 50: return TextureFormat::Bgra8UnormSrgb;
    case 76: return TextureFormat::R16Float;
    case 83: return TextureFormat::Rg16Float;
    case 97: return TextureFormat::Rgba16Float;
    case 100: return TextureFormat::R32Float;
    case 103: return TextureFormat::Rg32Float;
    case 109: return TextureFormat::Rgba32Float;
    default: return std::nullopt;
  }
}

}  // namespace

std::expected<Image, std::string> image_from_ktx2(std::span<const std::byte> bytes, std::uint32_t asset_usage) {
  std::expected<ktx::Texture, ktx::Error> texture = ktx::decode(bytes);
  if (!texture) return std::unexpected(texture.error().message());
  const std::optional<render::TextureFormat> format = texture_format(texture->vk_format);
  if (!format) return std::unexpected(fmt::format("KTX2 vkFormat {} has no texture format", texture->vk_format));
  if (texture->pixel_depth != 0) return std::unexpected(std::string("3-D KTX2 textures are not supported"));
  const bool cube = texture->face_count == 6;
  const bool array = texture->layer_count != 0;
  Image image;
  image.width = texture->pixel_width;
  image.height = std::max(1u, texture->pixel_height);
  image.layers = std::max(1u, texture->layer_count) * texture->face_count;
  image.mip_level_count = texture->level_count;
  image.format = *format;
  image.view_dimension = cube ? (array ? render::TextureViewDimension::CubeArray : render::TextureViewDimension::Cube)
                              : (array ? render::TextureViewDimension::D2Array : render::TextureViewDimension::D2);
  image.asset_usage = asset_usage;
  // A KTX2 level holds its layers and faces in the order the image keeps them: layer by
  // layer, each cube's faces +X, -X, +Y, -Y, +Z, -Z; the image keeps level after level.
  for (const std::vector<std::byte>& level : texture->levels) image.data.insert(image.data.end(), level.begin(), level.end());
  return image;
}

}  // namespace app_framework::image
