#pragma once

// Finished GPU images copied to the host through staging buffers and written out: a cube
// map as a KTX2 file, a lookup table as an 8-bit RGB PNG file.

#include <vulkan/vulkan.h>

#include "tarven_ibl_baker/result.hpp"
#include "tarven_ibl_baker/vk_helper.hpp"

namespace IBLLib {

/// Every level and face of a cube image into a KTX2 file of its format (level 0 the full
/// resolution, faces +X, -X, +Y, -Y, +Z, -Z). InvalidArgument for an image the helper does
/// not know, VulkanError for GPU failures, KtxError when the file cannot be made.
Result downloadCubemap(vkHelper& helper, VkImage image, const char* outputPath, VkImageLayout currentLayout);

/// Level 0 of a square image as a W × W RGB PNG (the fourth channel dropped).
/// InvalidArgument, VulkanError, or StbError when the file cannot be made.
Result download2DImage(vkHelper& helper, VkImage image, const char* outputPath, VkImageLayout currentLayout);

}  // namespace IBLLib
