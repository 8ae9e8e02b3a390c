#include "app_framework/render/texture_descriptor.hpp"

#include "tarven_utils/fault.hpp"

namespace app_framework::render {

std::uint32_t bytes_per_texel(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm:
    case TextureFormat::R8Uint: return 1;
    case TextureFormat::Rg8Unorm:
    case TextureFormat::R16Float:
    case TextureFormat::Depth16Unorm: return 2;
    case TextureFormat::Rg16Float:
    case TextureFormat::Rgba8Unorm:
    case TextureFormat::Rgba8UnormSrgb:
    case TextureFormat::Bgra8Unorm:
    case TextureFormat::Bgra8UnormSrgb:
    case TextureFormat::R32Float:
    case TextureFormat::R32Uint:
    case TextureFormat::Rg11b10Ufloat:
    case TextureFormat::Depth32Float: return 4;
    case TextureFormat::Rgba16Float:
    case TextureFormat::Rg32Float: return 8;
    case TextureFormat::Rgba32Float:
    case TextureFormat::Rgba32Uint: return 16;
  }
  tarven_utils::fault("Unknown texture format");
}

bool is_depth(TextureFormat format) {
  return format == TextureFormat::Depth16Unorm || format == TextureFormat::Depth32Float;
}

}  // namespace app_framework::render
