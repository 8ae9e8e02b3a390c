/*
 * Decides which texture formats can be captured and turns a delivered image into a DynImage.
 * check_screenshot_format is the test made before a screenshot is taken, while to_dyn_image checks
 * the picture that came back; both report a refused format with the same text.
 */
#include "screenshot_image.hpp"

#include <fmt/format.h>

#include "texture_format_name.hpp"

namespace tarven_render::capture {

namespace {

using app_framework::render::TextureFormat;

bool readable(TextureFormat format) {
  return format == TextureFormat::Rgba8Unorm || format == TextureFormat::Rgba8UnormSrgb ||
         format == TextureFormat::Bgra8Unorm || format == TextureFormat::Bgra8UnormSrgb;
}

std::string unsupported(TextureFormat format) {
  return fmt::format("the texture format {} is not supported", texture_format_name(format));
}

}  // namespace

std::expected<void, std::string> check_screenshot_format(TextureFormat format) {
  if (!readable(format)) return std::unexpected(unsupported(format));
  return {};
}

std::expected<DynImage, std::string> to_dyn_image(const app_framework::image::Image& image) {
  // Narrower than readable: BGRA passes the earlier check, but a picture still marked BGRA is
  // refused, as no channels are swapped here.
  if (image.format != TextureFormat::Rgba8Unorm && image.format != TextureFormat::Rgba8UnormSrgb)
    return std::unexpected(unsupported(image.format));
  // Widening the width first keeps the product in size_t. A 2x3 image needs 2 * 3 * 4 = 24 bytes,
  // and any other size is refused.
  const std::size_t bytes = std::size_t{image.width} * image.height * 4;
  if (image.data.size() != bytes)
    return std::unexpected(fmt::format("{} bytes do not make a {}x{} RGBA8 image", image.data.size(), image.width,
                                       image.height));
  DynImage out{image.width, image.height, PixelLayout::Rgba8, {}};
  out.pixels.reserve(bytes);
  for (const std::byte b : image.data) out.pixels.push_back(static_cast<std::uint8_t>(b));
  return out;
}

}  // namespace tarven_render::capture
