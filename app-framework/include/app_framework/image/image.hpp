#pragma once

// An image asset: its size, format, mips, layers, the view kind its texture gets, how it
// is sampled, its pixels (mip 0 of every layer, then mip 1, ...; rows packed), and in
// which worlds it lives. A render-world-only image loses its main-world pixels once its
// texture is made.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/render/sampler_descriptor.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::image {

struct RenderAssetUsages {
  static constexpr std::uint32_t MainWorld = 1u << 0;
  static constexpr std::uint32_t RenderWorld = 1u << 1;
  static constexpr std::uint32_t Both = MainWorld | RenderWorld;
};

struct Image {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t layers = 1;
  std::uint32_t mip_level_count = 1;
  render::TextureFormat format = render::TextureFormat::Rgba8UnormSrgb;
  render::TextureViewDimension view_dimension = render::TextureViewDimension::D2;
  render::SamplerDescriptor sampler;
  /// TextureUsage bits of its texture.
  std::uint32_t texture_usage = render::TextureUsage::TextureBinding | render::TextureUsage::CopyDst |
                                render::TextureUsage::CopySrc;
  std::uint32_t asset_usage = RenderAssetUsages::Both;
  /// Empty for an image the GPU fills (a render target).
  std::vector<std::byte> data;

  /// An image of `width`×`height` texels, each `texel` (bytes_per_texel(format) bytes).
  static Image filled(std::uint32_t width, std::uint32_t height, render::TextureFormat format,
                      std::vector<std::byte> texel);
  /// An empty image that cameras can draw into and screenshots can read.
  static Image render_target(std::uint32_t width, std::uint32_t height, render::TextureFormat format);

  /// Reads a 2-D image whose layers are stacked top to bottom as `layers` layers of
  /// height / layers rows each (the pixels stay as they are: mip 0 of each layer in
  /// turn); give it a Cube view for six square faces. Fails, changing nothing, unless
  /// it is one layer of one mip level whose height `layers` divides.
  std::expected<void, std::string> reinterpret_stacked_2d_as_array(std::uint32_t layers);
  /// The bytes `data` must hold: every mip of every layer.
  std::size_t byte_size() const;
  render::TextureDescriptor texture_descriptor() const;
};

}  // namespace app_framework::image

TARVEN_TYPE_NAME(app_framework::image::Image, "app_framework::image::Image");
