/*
 * Builds a full BC3 mip chain from RGBA8 pixels, with the levels stored one after another in a
 * single buffer, largest first. The raw entry point does the work, and the image entry point
 * converts to RGBA8 before calling it. Input that is refused is handed back to the caller in the
 * error value, so its pixels are not lost.
 */
#include <algorithm>
#include <bit>

#include "io/catmull_rom_resize.hpp"
#include "render_toolkit/io/block_compression.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::io::texture {

std::expected<CompressedTexture, std::vector<std::byte>> compress_rgba8_raw_to_gpu_with_mips(
    std::vector<std::byte> pixel_buffer, std::uint32_t width, std::uint32_t height, bool srgb) {
  // Multiplied in 64 bits; the 2^62 bound below then keeps pixels * 4 from wrapping in the size
  // comparison.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // An empty image has no blocks to store: it is handed back as well.
  if (pixels == 0 || pixels >= (std::uint64_t{1} << 62) || pixel_buffer.size() != pixels * 4)
    return std::unexpected(std::move(pixel_buffer));
  CompressedTexture texture = compress_rgba8_to_gpu(pixel_buffer, width, height, srgb);
  // Level sizes follow the padded size: a 17x30 image becomes 20x32, which gives bit_width(32) = 6
  // levels, from 20x32 down to 1x1.
  const std::uint32_t w4 = texture.size.width, h4 = texture.size.height;
  // floor(log2(max(W4, H4))) + 1 levels.
  texture.mip_count = static_cast<std::uint32_t>(std::bit_width(std::max(w4, h4)));
  // Each level takes 16 bytes per 4x4 block, partial blocks counted whole. For 20x32 that is 5 * 8
  // * 16 = 640 bytes, then 3 * 4 * 16 = 192 for 10x16. Reserving the sum spares the inserts below
  // any reallocation.
  std::uint64_t total = texture.data.size();
  for (std::uint32_t i = 1; i < texture.mip_count; ++i)
    total += (std::max(w4 >> i, 1u) + 3) / 4 * ((std::max(h4 >> i, 1u) + 3) / 4) * 16;
  texture.data.reserve(total);
  // Each level is resampled from the one before (the first from the unpadded pixels).
  std::vector<std::byte> previous = std::move(pixel_buffer);
  // Starting from the unpadded size keeps the transparent padding out of the smaller levels.
  std::uint32_t previous_w = width, previous_h = height;
  for (std::uint32_t i = 1; i < texture.mip_count; ++i) {
    const std::uint32_t w = std::max(w4 >> i, 1u), h = std::max(h4 >> i, 1u);
    std::vector<std::byte> level = catmull_rom_resize_rgba8(previous, previous_w, previous_h, w, h);
    const CompressedTexture blocks = compress_rgba8_to_gpu(level, w, h, srgb);
    texture.data.insert(texture.data.end(), blocks.data.begin(), blocks.data.end());
    previous = std::move(level);
    previous_w = w;
    previous_h = h;
  }
  return texture;
}

std::expected<CompressedTexture, DynamicImage> compress_dynamic_to_gpu_with_mips(DynamicImage decoded_image,
                                                                                 bool srgb) {
  // An image with either side below 16 is returned unchanged for the caller to use uncompressed.
  if (decoded_image.width <= 15 || decoded_image.height <= 15) return std::unexpected(std::move(decoded_image));
  std::expected<CompressedTexture, std::vector<std::byte>> texture = compress_rgba8_raw_to_gpu_with_mips(
      decoded_image.to_rgba8(), decoded_image.width, decoded_image.height, srgb);
  if (!texture)
    tarven_utils::fault(
        "internal error: entered unreachable code: RGBA8 image dimensions must match its owned pixel buffer");
  return std::move(*texture);
}

}  // namespace render_toolkit::io::texture
