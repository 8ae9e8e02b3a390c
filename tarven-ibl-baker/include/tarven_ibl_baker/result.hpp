#pragma once

// The sampler's result codes, shared by every layer under the sampler entry.

#include <cstdint>

namespace IBLLib {

enum class Result : std::uint32_t {
  Success = 0,
  VulkanInitializationFailed = 1,
  VulkanError = 2,
  InputPanoramaFileNotFound = 3,
  ShaderFileNotFound = 4,
  ShaderCompilationFailed = 5,
  FileNotFound = 6,
  InvalidArgument = 7,
  KtxError = 8,
  StbError = 9,
};

}  // namespace IBLLib
