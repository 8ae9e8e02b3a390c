/*
 * Handles decoded images whose pixel type is known only at run time, and converts them to the
 * forms the renderer takes. The type helpers give channel counts and sizes, from which every byte
 * offset is derived. Conversions first check that the buffer matches the dimensions, so the loops
 * after that can index without further checks. Float images keep their range and gain an alpha
 * channel, while all others are reduced to 8-bit RGBA.
 */
#include "render_toolkit/io/dynamic_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "io/pixel_channels.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::io::texture {

std::uint32_t channel_count(PixelType type) {
  switch (type) {
    case PixelType::L8:
    case PixelType::L16: return 1;
    case PixelType::La8:
    case PixelType::La16: return 2;
    case PixelType::Rgb8:
    case PixelType::Rgb16:
    case PixelType::Rgb32F: return 3;
    case PixelType::Rgba8:
    case PixelType::Rgba16:
    case PixelType::Rgba32F: return 4;
  }
  // Reached only by a value outside the enumerators, since every named type returns above.
  tarven_utils::fault("Unknown pixel type");
}

std::uint32_t bytes_per_channel(PixelType type) {
  switch (type) {
    case PixelType::L8:
    case PixelType::La8:
    case PixelType::Rgb8:
    case PixelType::Rgba8: return 1;
    case PixelType::L16:
    case PixelType::La16:
    case PixelType::Rgb16:
    case PixelType::Rgba16: return 2;
    case PixelType::Rgb32F:
    case PixelType::Rgba32F: return 4;
  }
  tarven_utils::fault("Unknown pixel type");
}

std::uint32_t bytes_per_pixel(PixelType type) { return channel_count(type) * bytes_per_channel(type); }

bool is_grey(PixelType type) {
  return type == PixelType::L8 || type == PixelType::La8 || type == PixelType::L16 || type == PixelType::La16;
}

bool is_float(PixelType type) { return type == PixelType::Rgb32F || type == PixelType::Rgba32F; }

std::size_t DynamicImage::byte_size() const {
  // Widening the first factor makes the whole product size_t, so large images do not wrap at 32
  // bits.
  return std::size_t{width} * height * bytes_per_pixel(pixel_type);
}

void require_whole_pixels(const DynamicImage& image) {
  if (image.data.size() != image.byte_size())
    tarven_utils::fault(fmt::format("A {}x{} image of {} bytes a pixel takes {} bytes, not {}", image.width,
                                    image.height, bytes_per_pixel(image.pixel_type), image.byte_size(),
                                    image.data.size()));
}

namespace {

/// Channel c of pixel i as an 8-bit value: v·255/65535 rounded for 16 bits, clamp(v, 0, 1)·255
/// rounded for floats (NaN reads as 0).
std::uint8_t channel_as_u8(const DynamicImage& image, std::size_t i, std::uint32_t c) {
  // Counts channels, not bytes; read_channel is given the same index for the wider types.
  const std::size_t index = i * channel_count(image.pixel_type) + c;
  switch (bytes_per_channel(image.pixel_type)) {
    case 1: return std::to_integer<std::uint8_t>(image.data[index]);
    // Adding 32767, half the divisor, rounds to nearest: 32768 gives (8355840 + 32767) / 65535 =
    // 128, and 65535 gives 255.
    case 2: return static_cast<std::uint8_t>((std::uint32_t{read_channel<std::uint16_t>(image.data, index)} * 255 +
                                              32767) / 65535);
    default: {
      const float v = read_channel<float>(image.data, index);
      // NaN is tested first because std::clamp would let it through and lround has no defined
      // result for it. Infinities clamp to 0 or 1.
      return static_cast<std::uint8_t>(std::lround(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
  }
}

}  // namespace

// Works for every pixel type: grey is repeated into red, green and blue, and types without alpha
// become opaque.
std::vector<std::byte> DynamicImage::to_rgba8() const {
  require_whole_pixels(*this);
  const std::size_t pixels = std::size_t{width} * height;
  std::vector<std::byte> rgba(pixels * 4);
  const std::uint32_t channels = channel_count(pixel_type);
  const bool grey = is_grey(pixel_type);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::byte* out = rgba.data() + i * 4;
    const std::uint8_t first = channel_as_u8(*this, i, 0);
    out[0] = std::byte{first};
    out[1] = std::byte{grey ? first : channel_as_u8(*this, i, 1)};
    out[2] = std::byte{grey ? first : channel_as_u8(*this, i, 2)};
    // Alpha is the last channel when there are two or four, so channels - 1 finds it in both
    // layouts.
    const bool has_alpha = channels == 2 || channels == 4;
    out[3] = std::byte{has_alpha ? channel_as_u8(*this, i, channels - 1) : std::uint8_t{255}};
  }
  return rgba;
}

// Adds opaque alpha to three-channel images and keeps the channel width. The image is taken by
// value, so the caller's copy changes only if it is moved in.
DynamicImage with_alpha(DynamicImage image) {
  require_whole_pixels(image);
  PixelType rgba;
  switch (image.pixel_type) {
    case PixelType::Rgb8: rgba = PixelType::Rgba8; break;
    case PixelType::Rgb16: rgba = PixelType::Rgba16; break;
    case PixelType::Rgb32F: rgba = PixelType::Rgba32F; break;
    // Grey and four-channel images come back as they are, grey ones still without four channels.
    default: return image;
  }
  const std::size_t channel = bytes_per_channel(image.pixel_type);
  // Holds one opaque alpha value in the image's own channel format: 255, 65535 or 1.0. Only the
  // first channel bytes are filled and later copied.
  std::byte opaque[4];
  if (channel == 1) opaque[0] = std::byte{0xff};
  if (channel == 2) write_channel<std::uint16_t>(opaque, 0, 0xffff);
  if (channel == 4) write_channel<float>(opaque, 0, 1.0f);
  const std::size_t pixels = std::size_t{image.width} * image.height;
  std::vector<std::byte> data(pixels * 4 * channel);
  for (std::size_t i = 0; i < pixels; ++i) {
    // Source pixels are three channels apart and output pixels four; the fourth is filled by the
    // next copy.
    std::memcpy(data.data() + i * 4 * channel, image.data.data() + i * 3 * channel, 3 * channel);
    std::memcpy(data.data() + (i * 4 + 3) * channel, opaque, channel);
  }
  image.pixel_type = rgba;
  image.data = std::move(data);
  return image;
}

app_framework::image::DecodedImage to_decoded_image(const DynamicImage& image) {
  app_framework::image::DecodedImage decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.is_float = is_float(image.pixel_type);
  // 16-bit images go through to_rgba8 and lose their low bits here. Float images are always RGB or
  // RGBA, so with_alpha is enough to give them four channels.
  decoded.rgba = decoded.is_float ? with_alpha(image).data : image.to_rgba8();
  return decoded;
}

app_framework::image::Image standard_image(const DynamicImage& image, bool is_srgb, std::uint32_t asset_usage) {
  return app_framework::image::image_from_decoded(to_decoded_image(image), is_srgb, asset_usage);
}

}  // namespace render_toolkit::io::texture
