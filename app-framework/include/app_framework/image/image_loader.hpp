#pragma once

// The image loader: PNG, JPEG and Radiance HDR files through stb_image into RGBA8
// (sRGB or linear) or RGBA32F images. Its settings record:
//   format        decode by the path's extension, as an explicit format, or by
//                 guessing from the bytes (the default);
//   is_srgb       8-bit colour is sRGB-encoded (on) or linear;
//   sampler       the application's default sampler or an explicit one;
//   asset_usage   the worlds the image lives in;
//   texture_format, array_layout   carried for the loaders that use them.
// KTX2 files become images of the file's own format, levels, layers and faces
// (ktx2_image.hpp). A file it cannot decode fails with "Failed to load image <path>:
// <reason>".

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image.hpp"

namespace app_framework::image {

enum class ImageFormat { Hdr, Jpeg, Ktx2, Png };

/// The format's name as settings and errors write it ("Png").
const char* format_name(ImageFormat format);
/// The format of a file extension or MIME type ("png", "image/jpeg"); none when unknown.
std::optional<ImageFormat> format_from_extension(std::string_view extension);
/// The format the bytes start like; none when no known signature fits.
std::optional<ImageFormat> guess_format(std::span<const std::byte> bytes);

struct FromExtension {
  bool operator==(const FromExtension&) const = default;
};
struct Guess {
  bool operator==(const Guess&) const = default;
};
using ImageFormatSetting = std::variant<Guess, FromExtension, ImageFormat>;

/// The application's default sampler (DefaultImageSampler), or this one.
struct ImageSampler {
  std::optional<render::SamplerDescriptor> descriptor;
  static ImageSampler Default() { return {}; }
  bool operator==(const ImageSampler&) const = default;
};

/// How a stacked image is cut into layers: a number of rows, or rows of a height.
struct ImageArrayLayout {
  enum class Kind { RowCount, RowHeight };
  Kind kind = Kind::RowCount;
  std::uint32_t value = 1;
  bool operator==(const ImageArrayLayout&) const = default;
};

struct ImageLoaderSettings {
  ImageFormatSetting format = Guess{};
  bool is_srgb = true;
  ImageSampler sampler;
  std::uint32_t asset_usage = RenderAssetUsages::Both;
  std::optional<render::TextureFormat> texture_format;
  std::optional<ImageArrayLayout> array_layout;
};

/// The sampler images get whose settings ask for the default; a world resource.
struct DefaultImageSampler {
  render::SamplerDescriptor descriptor;
};

/// Pixels as a decoder gives them: RGBA, 8 bits or 32-bit floats per channel.
struct DecodedImage {
  std::uint32_t width = 0, height = 0;
  bool is_float = false;
  std::vector<std::byte> rgba;
};

/// Decodes `bytes` as `format` (none: guess it) into RGBA pixels; the error says why it
/// cannot. KTX2 files, whose formats and levels RGBA pixels cannot carry, are refused here
/// and read by image_from_ktx2.
std::expected<DecodedImage, std::string> decode_image(std::span<const std::byte> bytes,
                                                      std::optional<ImageFormat> format);

/// The engine's image of decoded pixels: RGBA8 sRGB when `is_srgb`, else RGBA8 linear;
/// RGBA32F for float pixels (which ignore `is_srgb`).
Image image_from_decoded(DecodedImage decoded, bool is_srgb, std::uint32_t asset_usage);

class ImageLoader {
public:
  using Asset = Image;
  using Settings = ImageLoaderSettings;

  explicit ImageLoader(render::SamplerDescriptor default_sampler = {}) : default_sampler_(std::move(default_sampler)) {}
  std::vector<std::string> extensions() const { return {"png", "jpg", "jpeg", "hdr", "ktx2"}; }
  std::expected<Image, std::string> load(std::span<const std::byte> bytes, const ImageLoaderSettings& settings,
                                         asset::LoadContext& context) const;

private:
  render::SamplerDescriptor default_sampler_;
};

}  // namespace app_framework::image

TARVEN_TYPE_NAME(app_framework::image::ImageLoader, "app_framework::image::ImageLoader");
TARVEN_TYPE_NAME(app_framework::image::ImageLoaderSettings, "app_framework::image::ImageLoaderSettings");
