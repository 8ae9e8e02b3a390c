#include "app_framework/render/texture_descriptor.hpp"

#include "tarven_utils/fault.hpp"

namespace app_framework::render {

TexelBlock texel_block(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm:
    case TextureFormat::R8Uint: return {1, 1, 1};
    case TextureFormat::Rg8Unorm:
    case TextureFormat::R16Float:
    case TextureFormat::R16Uint:
    case TextureFormat::Depth16Unorm: return {1, 1, 2};
    case TextureFormat::Rg16Float:
    case TextureFormat::Rgba8Unorm:
    case TextureFormat::Rgba8UnormSrgb:
    case TextureFormat::Bgra8Unorm:
    case TextureFormat::Bgra8UnormSrgb:
    case TextureFormat::R32Float:
    case TextureFormat::R32Uint:
    case TextureFormat::Rg11b10Ufloat:
    case TextureFormat::Depth32Float: return {1, 1, 4};
    case TextureFormat::Rgba16Float:
    case TextureFormat::Rgba16Unorm:
    case TextureFormat::Rg32Float: return {1, 1, 8};
    case TextureFormat::Rgba32Float:
    case TextureFormat::Rgba32Uint: return {1, 1, 16};
    case TextureFormat::Bc3RgbaUnorm:
    case TextureFormat::Bc3RgbaUnormSrgb: return {4, 4, 16};
  }
  tarven_utils::fault("Unknown texture format");
}

std::uint32_t bytes_per_texel(TextureFormat format) {
  if (is_block_compressed(format)) tarven_utils::fault("A block-compressed format has no bytes per texel");
  return texel_block(format).bytes;
}

bool is_depth(TextureFormat format) {
  return format == TextureFormat::Depth16Unorm || format == TextureFormat::Depth32Float;
}

bool is_block_compressed(TextureFormat format) {
  const TexelBlock block = texel_block(format);
  return block.width > 1 || block.height > 1;
}

std::uint64_t bytes_per_block_row(TextureFormat format, std::uint32_t width) {
  const TexelBlock block = texel_block(format);
  return (std::uint64_t{width} + block.width - 1) / block.width * block.bytes;
}

std::uint64_t level_bytes(TextureFormat format, std::uint32_t width, std::uint32_t height) {
  const TexelBlock block = texel_block(format);
  return bytes_per_block_row(format, width) * ((std::uint64_t{height} + block.height - 1) / block.height);
}

}  // namespace app_framework::render
