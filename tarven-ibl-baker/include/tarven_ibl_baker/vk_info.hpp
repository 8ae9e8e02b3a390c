#pragma once

#include <vulkan/vulkan.h>

namespace IBLLib {

/// A zeroed Vulkan record of structure type `type`.
template <class T>
T vkInfo(VkStructureType type) {
  T info{};
  info.sType = type;
  return info;
}

}  // namespace IBLLib
