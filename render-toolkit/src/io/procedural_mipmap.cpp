/*
 * Extends a single-level RGBA8 image in place with a mip chain down to 1 × 1, filtering on the
 * CPU. The levels lie back to back in one buffer, largest first, so the loop finds its source from
 * a running offset and the current size. The work happens on a copy that replaces the caller's
 * image at the end. Bytes of the sRGB format are averaged as stored, without conversion to linear
 * light.
 */
#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "render_toolkit/io/mipmap.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::io::texture {

namespace {

using app_framework::render::TextureFormat;

/// The next level of a w × h RGBA8 level, max(w/2, 1) × max(h/2, 1): each channel is
/// trunc(0.25 · (a + b + c + d)) of the 2 × 2 source pixels, the last row and column
/// repeating where the source has an odd size.
std::vector<std::byte> box_halve(std::span<const std::byte> level, std::uint32_t w, std::uint32_t h) {
  const std::uint32_t out_w = std::max(w / 2, 1u), out_h = std::max(h / 2, 1u);
  std::vector<std::byte> out(std::size_t{out_w} * out_h * 4);
  auto at = [&](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    return static_cast<float>(std::to_integer<std::uint8_t>(level[(std::size_t{y} * w + x) * 4 + c]));
  };
  for (std::uint32_t y = 0; y < out_h; ++y) {
    // With h = 1 the row 2y + 1 = 1 would lie outside the level, so the clamp reads row 0 twice;
    // x1 does the same for w = 1.
    const std::uint32_t y0 = 2 * y, y1 = std::min(2 * y + 1, h - 1);
    for (std::uint32_t x = 0; x < out_w; ++x) {
      const std::uint32_t x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
      for (std::uint32_t c = 0; c < 4; ++c) {
        const float mean = (at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c)) * 0.25f;
        out[(std::size_t{y} * out_w + x) * 4 + c] = std::byte{static_cast<std::uint8_t>(std::min(mean, 255.0f))};
      }
    }
  }
  return out;
}

}  // namespace

// Empty data returns untouched, before the format and size checks that fault. A 5 × 3 image gets
// bit_width(5) = 3 levels: 5 × 3, 2 × 1 and 1 × 1, or 60 + 8 + 4 bytes.
void gen_procedural_mipmap(app_framework::image::Image& image) {
  if (image.data.empty()) return;
  if (image.format != TextureFormat::Rgba8Unorm && image.format != TextureFormat::Rgba8UnormSrgb)
    tarven_utils::fault("A procedural mip chain is built for RGBA8 images only");
  if (image.layers != 1 || image.mip_level_count != 1 || image.data.size() != image.byte_size())
    tarven_utils::fault(fmt::format("A procedural mip chain needs one level of {}x{} RGBA8 pixels ({} bytes), not "
                                    "{} bytes in {} layers and {} levels",
                                    image.width, image.height, image.byte_size(), image.data.size(), image.layers,
                                    image.mip_level_count));
  // floor(log2(max(w, h))) + 1 levels; one for a 1 × 1 (or empty) image.
  const std::uint32_t levels = std::max(1u, std::bit_width(std::max(image.width, image.height)));
  app_framework::image::Image chain = image;
  chain.mip_level_count = levels;
  // byte_size() is read after mip_level_count is set, so it can count the whole chain and the
  // inserts below need not reallocate.
  chain.data.reserve(chain.byte_size());
  std::size_t level_start = 0;
  std::uint32_t w = image.width, h = image.height;
  for (std::uint32_t level = 1; level < levels; ++level) {
    const std::size_t level_size = std::size_t{w} * h * 4;
    const std::vector<std::byte> next = box_halve(std::span(chain.data).subspan(level_start, level_size), w, h);
    chain.data.insert(chain.data.end(), next.begin(), next.end());
    // The offset moves on by the size of the level just read, so it has to change before w and h
    // are halved.
    level_start += level_size;
    w = std::max(w / 2, 1u);
    h = std::max(h / 2, 1u);
  }
  image = std::move(chain);
}

}  // namespace render_toolkit::io::texture
