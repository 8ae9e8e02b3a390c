/*
 * Loads a panorama as four-channel float pixels and writes 8-bit PNG files, both through stb. The
 * object owns the loaded pixels and frees them when destroyed.
 */
#include "tarven_ibl_baker/stb_image.hpp"

#include <cstdio>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace IBLLib {

STBImage::~STBImage() {
  if (data_) stbi_image_free(data_);
}

Result STBImage::loadHdr(const char* path) {
  // An object loads once; replacing the pointer would leak the first buffer.
  if (data_) return Result::InvalidArgument;
  if (!stbi_is_hdr(path)) {
    std::printf("Warning: input file is not HDR \n");
    std::printf("Input will be converted to HDR \n");
  }
  int width = 0, height = 0, channels = 0;
  // Four channels are forced whatever the file holds; channels still receives the file's own
  // count.
  float* pixels = stbi_loadf(path, &width, &height, &channels, 4);
  if (!pixels) {
    std::printf("Failed to load image %s\n", path);
    std::printf("STB: %s\n", stbi_failure_reason());
    return Result::StbError;
  }
  width_ = width;
  height_ = height;
  fileChannels_ = channels;
  data_ = pixels;
  isFloat_ = true;
  std::printf("Successfully loaded %s ", path);
  std::printf("%d x %d x %d \n", width, height, channels);
  return Result::Success;
}

// A pixel takes 16 bytes as four floats, so 2048 × 1024 gives 33554432. Widening first keeps the
// product out of 32-bit arithmetic.
std::size_t STBImage::getByteSize() const {
  return std::size_t(width_) * (isFloat_ ? 16 : 4) * std::size_t(height_);
}

Result STBImage::savePng(const char* path, std::int32_t width, std::int32_t height, std::int32_t channels,
                         const void* data) {
  std::vector<unsigned char> encoded;
  // It captures nothing, so it converts to the plain function pointer stb expects; the vector
  // arrives through context.
  auto append = [](void* context, void* bytes, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + size);
  };
  if (!stbi_write_png_to_func(append, &encoded, width, height, channels, data, width * channels) || encoded.empty())
    return Result::StbError;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return Result::StbError;
  const std::size_t written = std::fwrite(encoded.data(), 1, encoded.size(), file);
  // Closing flushes buffered data, so a failed close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  return written == encoded.size() && closed ? Result::Success : Result::StbError;
}

}  // namespace IBLLib
