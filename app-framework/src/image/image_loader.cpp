#include "app_framework/image/image_loader.hpp"

#include "app_framework/image/ktx2_image.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <stb/stb_image.h>

namespace app_framework::image {

const char* format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Hdr: return "Hdr";
    case ImageFormat::Jpeg: return "Jpeg";
    case ImageFormat::Ktx2: return "Ktx2";
    case ImageFormat::Png: return "Png";
  }
  return "unknown";
}

std::optional<ImageFormat> format_from_extension(std::string_view extension) {
  std::string e(extension);
  std::ranges::transform(e, e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (e == "png" || e == "image/png") return ImageFormat::Png;
  if (e == "jpg" || e == "jpeg" || e == "image/jpeg") return ImageFormat::Jpeg;
  if (e == "hdr" || e == "image/vnd.radiance") return ImageFormat::Hdr;
  if (e == "ktx2" || e == "image/ktx2") return ImageFormat::Ktx2;
  return std::nullopt;
}

std::optional<ImageFormat> guess_format(std::span<const std::byte> bytes) {
  auto starts = [&](std::string_view signature) {
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts("\xff\xd8\xff")) return ImageFormat::Jpeg;
  if (starts("#?RADIANCE") || starts("#?RGBE")) return ImageFormat::Hdr;
  if (starts("\xabKTX 20\xbb\r\n\x1a\n")) return ImageFormat::Ktx2;
  return std::nullopt;
}

std::expected<DecodedImage, std::string> decode_image(std::span<const std::byte> bytes,
                                                      std::optional<ImageFormat> format) {
  const std::optional<ImageFormat> found = guess_format(bytes);
  if (!format && !found) return std::unexpected(std::string("The image format could not be determined"));
  const ImageFormat wanted = format.value_or(*found);
  if (wanted == ImageFormat::Ktx2) return std::unexpected(std::string("The image format Ktx2 is not supported"));
  // stb_image decodes whatever the bytes are; an explicit format must be what they are.
  if (found != wanted) return std::unexpected(fmt::format("The data is not a valid {} file", format_name(wanted)));
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  DecodedImage out;
  if (wanted == ImageFormat::Hdr) {
    std::unique_ptr<float, void (*)(void*)> pixels(stbi_loadf_from_memory(data, size, &width, &height, &channels, 4),
                                                   &stbi_image_free);
    if (!pixels) return std::unexpected(fmt::format("Hdr decoding failed: {}", stbi_failure_reason()));
    out.is_float = true;
    const auto* begin = reinterpret_cast<const std::byte*>(pixels.get());
    out.rgba.assign(begin, begin + std::size_t(width) * height * 4 * sizeof(float));
  } else {
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, size, &width, &height, &channels, 4),
                                                     &stbi_image_free);
    if (!pixels) return std::unexpected(fmt::format("{} decoding failed: {}", format_name(wanted), stbi_failure_reason()));
    const auto* begin = reinterpret_cast<const std::byte*>(pixels.get());
    out.rgba.assign(begin, begin + std::size_t(width) * height * 4);
  }
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  return out;
}

Image image_from_decoded(DecodedImage decoded, bool is_srgb, std::uint32_t asset_usage) {
  Image image;
  image.width = decoded.width;
  image.height = decoded.height;
  image.format = decoded.is_float ? render::TextureFormat::Rgba32Float
                 : is_srgb        ? render::TextureFormat::Rgba8UnormSrgb
                                  : render::TextureFormat::Rgba8Unorm;
  image.asset_usage = asset_usage;
  image.data = std::move(decoded.rgba);
  return image;
}

std::expected<Image, std::string> ImageLoader::load(std::span<const std::byte> bytes,
                                                    const ImageLoaderSettings& settings,
                                                    asset::LoadContext& context) const {
  const std::string path = context.path().to_string();
  std::optional<ImageFormat> format;
  if (std::holds_alternative<FromExtension>(settings.format)) {
    format = format_from_extension(context.path().extension());
    if (!format)
      return std::unexpected(fmt::format("Failed to load image {}: the extension \"{}\" names no image format", path,
                                         context.path().extension()));
  } else if (const auto* explicit_format = std::get_if<ImageFormat>(&settings.format)) {
    format = *explicit_format;
  }
  if ((format ? format : guess_format(bytes)) == ImageFormat::Ktx2) {
    std::expected<Image, std::string> image = image_from_ktx2(bytes, settings.asset_usage);
    if (!image) return std::unexpected(fmt::format("Failed to load image {}: {}", path, image.error()));
    image->sampler = settings.sampler.descriptor.value_or(default_sampler_);
    return image;
  }
  std::expected<DecodedImage, std::string> decoded = decode_image(bytes, format);
  if (!decoded) return std::unexpected(fmt::format("Failed to load image {}: {}", path, decoded.error()));
  Image image = image_from_decoded(std::move(*decoded), settings.is_srgb, settings.asset_usage);
  image.sampler = settings.sampler.descriptor.value_or(default_sampler_);
  return image;
}

}  // namespace app_framework::image
