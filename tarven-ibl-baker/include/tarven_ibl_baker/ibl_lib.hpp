#pragma once

// The environment-map prefiltering sampler: one equirectangular panorama in, one
// prefiltered cube map (KTX2) and optionally a BRDF lookup table (PNG) out, for one
// distribution: Lambertian (diffuse irradiance, one level), GGX (specular) or Charlie
// (sheen), one roughness per level. Each call makes its own Vulkan instance and device and
// destroys them before it returns; progress and error lines go to standard output.

#include <cstdint>
#include <optional>

#include <vulkan/vulkan.h>

#include "tarven_ibl_baker/result.hpp"
#include "tarven_ibl_baker/vk_helper.hpp"

namespace IBLLib {

struct SampleOptions {
  const char* inputPath = nullptr;
  const char* outputPath = nullptr;
  const char* outputLutPath = nullptr;  ///< null: no lookup table
  std::uint32_t distribution = 0;       ///< 0 Lambertian, 1 GGX, 2 Charlie
  std::uint32_t cubemapResolution = 0;  ///< 0: panorama height / 2
  std::uint32_t mipLevelCount = 0;      ///< 0: floor(log2 R)
  std::uint32_t sampleCount = 1024;
  VkFormat targetFormat = VK_FORMAT_R16G16B16A16_SFLOAT;  ///< 37, 97 or 109
  float lodBias = 0.0f;
  bool debug = false;
  bool pipelineCacheEnabled = false;
  const char* pipelineCachePath = nullptr;
};

/// The push constants of the filter pass (24 bytes at offset 0, fragment stage).
struct FilterParameters {
  float roughness;
  std::uint32_t sampleCount;
  std::uint32_t currentMipLevel;
  std::uint32_t width;  ///< the level-0 face edge
  float lodBias;
  std::uint32_t distribution;
};
static_assert(sizeof(FilterParameters) == 24);

/// The sizes of one call: cube edge R, the source cube's full chain Lsrc, the requested
/// level count m and the filtered cube's levels n.
struct CubemapSizes {
  std::uint32_t resolution;
  std::uint32_t sourceLevels;
  std::uint32_t mipLevels;
  std::uint32_t outputLevels;
};

/// R = cubemapResolution or panoramaHeight / 2; Lsrc = floor(log2 R) + 1;
/// m = mipLevelCount or floor(log2 R); n = 1 for Lambertian, else m. None when R is 0, n is
/// 0, or R >> (n − 1) is 0: the resolution and the level count do not fit together.
std::optional<CubemapSizes> computeCubemapSizes(std::uint32_t panoramaHeight, std::uint32_t cubemapResolution,
                                                std::uint32_t mipLevelCount, std::uint32_t distribution);

/// The roughness of level L of n: L / (n − 1), and 0 for a single level.
float levelRoughness(std::uint32_t level, std::uint32_t levelCount);

Result sample(const SampleOptions& options);

/// Records the pass that fills level 0 of `cubeImage` from `panoramaImage` into an open
/// command buffer. InvalidArgument for a cube the helper does not know.
Result panoramaToCubemap(vkHelper& helper, VkCommandBuffer commandBuffer, VkShaderModule vertexModule,
                         VkImage panoramaImage, VkImage cubeImage);

}  // namespace IBLLib
