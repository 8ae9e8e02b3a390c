#pragma once

// The environment image read through stb_image as RGBA floats, and PNG files written
// through stb_image_write.

#include <cstddef>
#include <cstdint>

#include "tarven_ibl_baker/result.hpp"

namespace IBLLib {

class STBImage {
public:
  STBImage() = default;
  ~STBImage();
  STBImage(const STBImage&) = delete;
  STBImage& operator=(const STBImage&) = delete;

  /// Decodes the file to four float channels (8-bit files through stb's conversion to
  /// linear). InvalidArgument when data is loaded already, StbError when the file cannot be
  /// read or decoded (after "Failed to load image %s\n" and "STB: %s\n").
  Result loadHdr(const char* path);

  /// Encodes `width` × `height` pixels of `channels` bytes as PNG and writes the file.
  static Result savePng(const char* path, std::int32_t width, std::int32_t height, std::int32_t channels,
                        const void* data);

  std::int32_t getWidth() const { return width_; }
  std::int32_t getHeight() const { return height_; }
  /// Channels the file held (the data always has four).
  std::int32_t getFileChannels() const { return fileChannels_; }
  const void* getData() const { return data_; }
  /// width × 16 × height for float data, width × 4 × height otherwise.
  std::size_t getByteSize() const;

private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t fileChannels_ = 0;
  void* data_ = nullptr;
  bool isFloat_ = false;
};

}  // namespace IBLLib
