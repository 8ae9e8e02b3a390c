#pragma once

// The transfer steps the sampler records: uploading the panorama, blitting a cube's mip
// chain, and converting a cube to another format.

#include <cstdint>

#include <vulkan/vulkan.h>

#include "tarven_ibl_baker/result.hpp"
#include "tarven_ibl_baker/vk_helper.hpp"

namespace IBLLib {

/// Loads the image as RGBA32 floats and uploads it into a new sampled image of format 109,
/// left shader-read-only. InputPanoramaFileNotFound when it cannot be loaded, VulkanError
/// for GPU failures.
Result uploadImage(vkHelper& helper, const char* inputPath, VkImage& outImage);

/// Records the chain of a cube image: level 0 to transfer source, each further level blitted
/// (linear) from the one above it over six layers, then every level to shader-read-only.
void generateMipmapLevels(vkHelper& helper, VkCommandBuffer commandBuffer, VkImage image, std::uint32_t levelCount,
                          std::uint32_t width, VkImageLayout currentLayout);

/// Records a blit of every level and layer of `source` into a new image of `format` (made
/// here into `outImage`, which must be empty), left in transfer-destination layout.
/// InvalidArgument for an unknown source or a non-empty target, VulkanError when the target
/// cannot be made.
Result convertVkFormat(vkHelper& helper, VkCommandBuffer commandBuffer, VkImage source, VkImage& outImage,
                       VkFormat format, VkImageLayout currentLayout);

}  // namespace IBLLib
