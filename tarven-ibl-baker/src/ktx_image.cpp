/*
 * Holds a KTX texture in memory, lets the caller fill it face by face and writes it to a file. A
 * failed creation leaves the texture empty, and later writes and saves then return KtxError.
 */
#include "tarven_ibl_baker/ktx_image.hpp"

#include <cstdio>
#include <cstring>

#include "ktx/writer.hpp"

namespace IBLLib {

KtxImage::KtxImage(std::uint32_t width, std::uint32_t height, VkFormat format, std::uint32_t levelCount,
                   bool cubeMap) {
  std::expected<ktx::Texture, ktx::Error> texture =
      ktx::Texture::create(static_cast<std::uint32_t>(format), width, height, levelCount, cubeMap ? 6 : 1);
  if (!texture) {
    std::printf("Could not create ktx texture\n");
    return;
  }
  texture_ = std::move(*texture);
}

Result KtxImage::writeFace(const void* data, std::uint32_t face, std::uint32_t level) {
  const std::span<std::byte> image = texture_ ? texture_->image(level, 0, face) : std::span<std::byte>();
  if (image.empty() || !data) {
    std::printf("Could not write image data to ktx texture\n");
    return Result::KtxError;
  }
  // The texture decides the length, so data must hold at least one full face of this level.
  std::memcpy(image.data(), data, image.size());
  return Result::Success;
}

Result KtxImage::save(const char* path) {
  if (!texture_ || !ktx::write_file(*texture_, path)) {
    std::printf("Could not write ktx file\n");
    return Result::KtxError;
  }
  return Result::Success;
}

}  // namespace IBLLib
