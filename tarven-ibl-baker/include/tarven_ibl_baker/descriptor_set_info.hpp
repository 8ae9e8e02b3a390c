#pragma once

// A descriptor set described binding by binding, with the resource of each, then created
// from the helper's pool with one write record per binding.

#include <cstdint>
#include <vector>

#include "tarven_ibl_baker/vk_info.hpp"
#include <vulkan/vulkan.h>

#include "tarven_ibl_baker/vk_helper.hpp"

namespace IBLLib {

class DescriptorSetInfo {
public:
  struct Resource {
    VkSampler sampler = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
  };

  /// A binding index of 0xFFFFFFFF becomes the next one (the number of bindings so far).
  void addBinding(VkDescriptorType type, std::uint32_t count, VkShaderStageFlags stageFlags,
                  std::uint32_t binding = 0xFFFFFFFF, const VkSampler* immutableSamplers = nullptr);
  /// One combined image sampler of count 1 and its resource.
  void addCombinedImageSampler(VkSampler sampler, VkImageView view, VkImageLayout layout, std::uint32_t binding,
                               VkShaderStageFlags stageFlags);

  /// Creates the layout, allocates one set and prepares the writes (image information for
  /// descriptor types below 4, buffer information for 4 to 9); the writes go to
  /// vkHelper::updateDescriptorSets. kNotAvailable unless there is one resource per binding.
  VkResult create(vkHelper& helper, VkDescriptorSetLayout& outLayout, VkDescriptorSet& outSet);

  const std::vector<VkWriteDescriptorSet>& getWrites() const { return writes_; }

private:
  std::vector<VkDescriptorSetLayoutBinding> bindings_;
  std::vector<Resource> resources_;
  VkDescriptorSetLayoutCreateInfo layoutInfo_ = vkInfo<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  VkDescriptorSetLayout layout_ = VK_NULL_HANDLE;
  VkDescriptorSet set_ = VK_NULL_HANDLE;
  std::vector<VkDescriptorImageInfo> imageInfos_;
  std::vector<VkDescriptorBufferInfo> bufferInfos_;
  std::vector<VkWriteDescriptorSet> writes_;
};

}  // namespace IBLLib
