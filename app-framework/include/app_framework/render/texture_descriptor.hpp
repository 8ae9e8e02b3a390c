#pragma once

// What a texture is, without the GPU: formats, usages, sizes and view kinds, shared by
// images in the main world and the textures made from them.

#include <compare>
#include <cstdint>
#include <string>

namespace app_framework::render {

enum class TextureFormat {
  R8Unorm,
  Rg8Unorm,
  Rgba8Unorm,
  Rgba8UnormSrgb,
  Bgra8Unorm,
  Bgra8UnormSrgb,
  R16Float,
  Rg16Float,
  Rgba16Float,
  R32Float,
  Rg32Float,
  Rgba32Float,
  R32Uint,
  R8Uint,
  Rgba32Uint,
  Rg11b10Ufloat,
  Depth16Unorm,
  Depth32Float,
};

std::uint32_t bytes_per_texel(TextureFormat format);
bool is_depth(TextureFormat format);

struct TextureUsage {
  static constexpr std::uint32_t CopySrc = 1u << 0;
  static constexpr std::uint32_t CopyDst = 1u << 1;
  static constexpr std::uint32_t TextureBinding = 1u << 2;
  static constexpr std::uint32_t StorageBinding = 1u << 3;
  static constexpr std::uint32_t RenderAttachment = 1u << 4;
};

struct Extent3d {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
  auto operator<=>(const Extent3d&) const = default;
};

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::uint32_t usage = 0;  ///< TextureUsage bits
  auto operator<=>(const TextureDescriptor&) const = default;
};

enum class TextureViewDimension { D2, D2Array, Cube, CubeArray };

}  // namespace app_framework::render
