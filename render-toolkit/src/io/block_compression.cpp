#include "render_toolkit/io/block_compression.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

#include <fmt/format.h>
#include <squish.h>
#include <tbb/parallel_for.h>

#include "tarven_utils/fault.hpp"

namespace render_toolkit::io::texture {

namespace {

using app_framework::render::TextureFormat;

std::uint64_t to_whole_blocks(std::uint32_t side) { return (std::uint64_t{side} + 3) / 4 * 4; }

/// The pixels in a zero-filled W4 × H4 buffer, right of and below the source left
/// transparent black.
std::vector<std::byte> padded(std::span<const std::byte> pixels, std::uint32_t width, std::uint32_t height,
                              std::uint64_t w4, std::uint64_t h4) {
  std::vector<std::byte> out(w4 * h4 * 4, std::byte{0});
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(out.data() + y * w4 * 4, pixels.data() + std::size_t{y} * width * 4, std::size_t{width} * 4);
  return out;
}

}  // namespace

CompressedTexture compress_rgba8_to_gpu(std::span<const std::byte> pixels, std::uint32_t width,
                                        std::uint32_t height, bool srgb) {
  if (pixels.size() != std::uint64_t{width} * height * 4)
    tarven_utils::fault(fmt::format("{}x{} RGBA8 pixels take {} bytes, not {}", width, height,
                                    std::uint64_t{width} * height * 4, pixels.size()));
  const std::uint64_t w4 = to_whole_blocks(width), h4 = to_whole_blocks(height);
  // libsquish takes int sizes; it encodes one row of blocks at a time.
  if (w4 * 4 > INT_MAX) tarven_utils::fault(fmt::format("An image {} pixels wide is too wide to compress", width));
  std::vector<std::byte> copy;
  if (w4 != width || h4 != height) {
    copy = padded(pixels, width, height, w4, h4);
    pixels = copy;
  }
  CompressedTexture out;
  out.size = {static_cast<std::uint32_t>(w4), static_cast<std::uint32_t>(h4), 1};
  out.format = srgb ? TextureFormat::Bc3RgbaUnormSrgb : TextureFormat::Bc3RgbaUnorm;
  const std::uint64_t row_blocks = w4 / 4 * 16;
  out.data.resize(row_blocks * (h4 / 4));
  // Cluster fit with perceptual channel weights; the colour error is not weighted by alpha.
  const int flags = squish::kDxt5 | squish::kColourClusterFit;
  // Rows of blocks are independent: they are encoded in parallel, in the arena of the
  // calling task (the asynchronous-compute pool's for loaded images).
  tbb::parallel_for(std::uint64_t{0}, h4 / 4, [&](std::uint64_t row) {
    float metric[3] = {0.2126f, 0.7152f, 0.0722f};
    squish::CompressImage(reinterpret_cast<const squish::u8*>(pixels.data() + row * 4 * w4 * 4),
                          static_cast<int>(w4), 4, out.data.data() + row * row_blocks, flags, metric);
  });
  return out;
}

app_framework::image::Image image_from_compressed(CompressedTexture texture, std::uint32_t asset_usage) {
  app_framework::image::Image image;
  image.width = texture.size.width;
  image.height = texture.size.height;
  image.layers = 1;
  image.mip_level_count = texture.mip_count;
  image.format = texture.format;
  image.asset_usage = asset_usage;
  image.data = std::move(texture.data);
  return image;
}

}  // namespace render_toolkit::io::texture
