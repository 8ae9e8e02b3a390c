#pragma once

// Texel tables of VkFormat values: bytes per texel (per block for block-compressed
// formats) and channel count; 0 for a value the tables do not list.

#include <cstdint>

#include <vulkan/vulkan.h>

namespace IBLLib {

std::uint32_t getFormatSize(VkFormat format);
std::uint32_t getChannelCount(VkFormat format);

}  // namespace IBLLib
