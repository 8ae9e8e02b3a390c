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
  Rgba16Unorm,
  R32Float,
  Rg32Float,
  Rgba32Float,
  R32Uint,
  R8Uint,
  R16Uint,
  Rgba32Uint,
  Rg11b10Ufloat,
  Depth16Unorm,
  Depth32Float,
  /// BC3 (DXT5): 4 × 4 texels in 16 bytes, RGB endpoints with interpolated alpha.
  Bc3RgbaUnorm,
  Bc3RgbaUnormSrgb,
};

/// A format's unit of storage: one texel, or the 4 × 4 block of a block-compressed format.
struct TexelBlock {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t bytes = 4;
};

TexelBlock texel_block(TextureFormat format);
/// Bytes of one texel; faults for a block-compressed format, whose texels share blocks.
std::uint32_t bytes_per_texel(TextureFormat format);
bool is_depth(TextureFormat format);
bool is_block_compressed(TextureFormat format);
/// Bytes of one row of blocks of a level `width` texels wide: ⌈width / block width⌉ blocks.
std::uint64_t bytes_per_block_row(TextureFormat format, std::uint32_t width);
/// Bytes of a `width` × `height` level in whole blocks (a level smaller than a block still
/// takes one).
std::uint64_t level_bytes(TextureFormat format, std::uint32_t width, std::uint32_t height);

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
