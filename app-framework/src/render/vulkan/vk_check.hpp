#pragma once

// A failed Vulkan call (out of memory, device lost) faults with the call and its result.

#include <string_view>

#include <vulkan/vulkan.h>

namespace app_framework::render {

std::string_view result_name(VkResult result);

/// A Vulkan info structure of `type` with every other member zero.
template <class T>
T vk_info(VkStructureType type) {
  T info{};
  info.sType = type;
  return info;
}

/// Faults with "{call} failed: {result}" unless `result` is VK_SUCCESS.
void vk_check(VkResult result, std::string_view call);

}  // namespace app_framework::render
