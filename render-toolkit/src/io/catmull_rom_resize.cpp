/*
 * Resamples tightly packed RGBA8 pixels through stb_image_resize into a freshly allocated buffer.
 */
#include "io/catmull_rom_resize.hpp"

#include <stb/stb_image_resize.h>

#include "tarven_utils/fault.hpp"

namespace render_toolkit::io::texture {

std::vector<std::byte> catmull_rom_resize_rgba8(std::span<const std::byte> pixels, std::uint32_t w, std::uint32_t h,
                                                std::uint32_t out_w, std::uint32_t out_h) {
  std::vector<std::byte> out(std::size_t{out_w} * out_h * 4);
  // The zero after each size is the row stride, which stb takes as rows without gaps. The linear
  // colour space means that sRGB bytes are filtered without being decoded first.
  const int done = stbir_resize_uint8_generic(
      reinterpret_cast<const unsigned char*>(pixels.data()), static_cast<int>(w), static_cast<int>(h), 0,
      reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out_w), static_cast<int>(out_h), 0, 4,
      STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
  // stb returns zero on failure, in which case the contents of out cannot be used.
  if (!done) tarven_utils::fault("stb_image_resize could not resample a mip level");
  return out;
}

}  // namespace render_toolkit::io::texture
