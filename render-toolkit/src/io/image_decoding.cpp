/*
 * Decodes an image file held in memory into a DynamicImage through stb_image. The format is named
 * by the caller or guessed from the bytes, and the bytes must match it before stb_image sees them.
 * The header is then read alone to bound the size, and only after that are the pixels decoded as
 * float, 16-bit or 8-bit. Failures come back as text that names the format once it is known.
 */
#include "render_toolkit/io/image_decoding.hpp"

#include <climits>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <stb/stb_image.h>

namespace render_toolkit::io::texture {

namespace image = app_framework::image;

namespace {

/// 16384 × 16384, the largest 2-D texture of common devices.
constexpr std::uint64_t max_decoded_pixels = std::uint64_t(1) << 28;

// An ImageType holds either a format, returned as it is, or a string that is looked up as an
// extension or MIME type.
std::expected<image::ImageFormat, std::string> format_of(const ImageType& type) {
  if (const auto* format = std::get_if<image::ImageFormat>(&type)) return *format;
  const std::string& name = std::get<std::string>(type);
  if (std::optional<image::ImageFormat> format = image::format_from_extension(name)) return *format;
  return std::unexpected(fmt::format("\"{}\" is no known image extension or MIME type", name));
}

using Pixels = std::unique_ptr<void, void (*)(void*)>;

// Copies the decoded pixels into the image's own vector. The stb_image buffer is freed when
// `pixels` goes out of scope on return. Size and pixel type must be set before byte_size() is
// asked how much to copy.
DynamicImage take(Pixels pixels, int width, int height, PixelType type) {
  DynamicImage out;
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  out.pixel_type = type;
  const auto* begin = static_cast<const std::byte*>(pixels.get());
  out.data.assign(begin, begin + out.byte_size());
  return out;
}

}  // namespace

std::expected<DynamicImage, std::string> dyn_image_from_buffer(std::span<const std::byte> bytes,
                                                               const std::optional<ImageType>& image_type) {
  // Guessed even when the caller names a type, because the guess is also what the named format is
  // checked against. An empty guess differs from every format, so unrecognised bytes are refused
  // there too.
  const std::optional<image::ImageFormat> found = image::guess_format(bytes);
  image::ImageFormat format{};
  if (image_type) {
    std::expected<image::ImageFormat, std::string> named = format_of(*image_type);
    if (!named) return std::unexpected(named.error());
    format = *named;
  } else {
    if (!found) return std::unexpected(std::string("The image format could not be determined"));
    format = *found;
  }
  if (format == image::ImageFormat::Ktx2) return std::unexpected(std::string("The image format Ktx2 is not supported"));
  // stb_image decodes whatever the bytes are; a named format must be what they are.
  if (found != format)
    return std::unexpected(fmt::format("The data is not a valid {} file", image::format_name(format)));
  // stb_image takes the length as an int, so a larger buffer could not be passed without the cast
  // changing its size.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    return std::unexpected(
        fmt::format("The {} file of {} bytes is too large to decode", image::format_name(format), bytes.size()));
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Reads only the header, which gives the size and channel count without allocating the pixels.
  if (!stbi_info_from_memory(data, size, &width, &height, &channels))
    return std::unexpected(fmt::format("{} decoding failed: {}", image::format_name(format), stbi_failure_reason()));
  // A header may claim any size; what no texture can hold is not decoded.
  if (std::uint64_t(width) * std::uint64_t(height) > max_decoded_pixels)
    return std::unexpected(fmt::format("The {} image of {}x{} pixels is larger than {} pixels",
                                       image::format_name(format), width, height, max_decoded_pixels));
  // stbi_failure_reason() reports the latest failure, so this is to be called straight after the
  // failed load.
  const auto failed = [&] {
    return std::unexpected(fmt::format("{} decoding failed: {}", image::format_name(format), stbi_failure_reason()));
  };
  if (format == image::ImageFormat::Hdr) {
    // Float pixels are RGB or RGBA; a grey HDR file spreads to RGB.
    const int wanted = channels == 4 ? 4 : 3;
    // `channels` still receives the file's own count, so the pixel type below follows `wanted`,
    // which is what the buffer holds.
    Pixels pixels(stbi_loadf_from_memory(data, size, &width, &height, &channels, wanted), &stbi_image_free);
    if (!pixels) return failed();
    return take(std::move(pixels), width, height, wanted == 4 ? PixelType::Rgba32F : PixelType::Rgb32F);
  }
  // Asked first because stbi_load would reduce 16-bit samples to 8 bits.
  if (stbi_is_16_bit_from_memory(data, size)) {
    static constexpr PixelType types[] = {PixelType::L16, PixelType::La16, PixelType::Rgb16, PixelType::Rgba16};
    // A wanted count of 0 keeps the file's channels, so `channels` describes the buffer: 3
    // channels pick types[2], Rgb16.
    Pixels pixels(stbi_load_16_from_memory(data, size, &width, &height, &channels, 0), &stbi_image_free);
    if (!pixels) return failed();
    return take(std::move(pixels), width, height, types[channels - 1]);
  }
  static constexpr PixelType types[] = {PixelType::L8, PixelType::La8, PixelType::Rgb8, PixelType::Rgba8};
  Pixels pixels(stbi_load_from_memory(data, size, &width, &height, &channels, 0), &stbi_image_free);
  if (!pixels) return failed();
  return take(std::move(pixels), width, height, types[channels - 1]);
}

}  // namespace render_toolkit::io::texture
