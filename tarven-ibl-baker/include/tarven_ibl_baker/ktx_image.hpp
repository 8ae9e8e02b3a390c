#pragma once

// A KTX 2.0 texture built face by face and saved with our ktx/ writer.

#include <cstdint>
#include <optional>

#include <vulkan/vulkan.h>

#include "ktx/texture.hpp"
#include "tarven_ibl_baker/result.hpp"

namespace IBLLib {

class KtxImage {
public:
  /// Storage for `levelCount` levels of one layer, six faces when `cubeMap`; prints "Could
  /// not create ktx texture" and holds no texture when that fails.
  KtxImage(std::uint32_t width, std::uint32_t height, VkFormat format, std::uint32_t levelCount, bool cubeMap);

  /// Copies one face image (its full size at `level`) into the texture.
  Result writeFace(const void* data, std::uint32_t face, std::uint32_t level);
  /// Writes the file at `path`.
  Result save(const char* path);

  bool valid() const { return texture_.has_value(); }

private:
  std::optional<ktx::Texture> texture_;
};

}  // namespace IBLLib
