/*
 * Collects shader bindings and the images behind them, then turns them into a descriptor set
 * layout, an allocated set and the write records that fill it. Bindings and resources are two
 * lists matched by index, so each binding needs its own resource. The set is not filled here: the
 * caller passes the write records to the helper while this object still lives, because they point
 * into its lists.
 */
#include "tarven_ibl_baker/descriptor_set_info.hpp"
#include "tarven_ibl_baker/vk_info.hpp"

namespace IBLLib {

void DescriptorSetInfo::addBinding(VkDescriptorType type, std::uint32_t count, VkShaderStageFlags stageFlags,
                                   std::uint32_t binding, const VkSampler* immutableSamplers) {
  // 0xFFFFFFFF asks for the next number, which is the count of bindings so far: the third binding
  // added gets 2.
  if (binding == 0xFFFFFFFF) binding = static_cast<std::uint32_t>(bindings_.size());
  bindings_.push_back({binding, type, count, stageFlags, immutableSamplers});
}

void DescriptorSetInfo::addCombinedImageSampler(VkSampler sampler, VkImageView view, VkImageLayout layout,
                                                std::uint32_t binding, VkShaderStageFlags stageFlags) {
  addBinding(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, stageFlags, binding);
  resources_.push_back({sampler, view, layout});
}

VkResult DescriptorSetInfo::create(vkHelper& helper, VkDescriptorSetLayout& outLayout, VkDescriptorSet& outSet) {
  outLayout = VK_NULL_HANDLE;
  outSet = VK_NULL_HANDLE;
  layoutInfo_.bindingCount = static_cast<std::uint32_t>(bindings_.size());
  layoutInfo_.pBindings = bindings_.data();
  VkResult result = helper.createDecriptorSetLayout(layout_, layoutInfo_);
  if (result != VK_SUCCESS) return result;
  result = helper.allocateDescriptorSet(set_, layout_);
  if (result != VK_SUCCESS) return result;
  if (resources_.size() != bindings_.size()) return kNotAvailable;

  // The write records point into these lists: they are sized once, before any pointer.
  imageInfos_.assign(bindings_.size(), {});
  bufferInfos_.assign(bindings_.size(), {});
  writes_.clear();
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    VkWriteDescriptorSet write = vkInfo<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstSet = set_;
    write.dstBinding = bindings_[i].binding;
    write.dstArrayElement = 0;
    write.descriptorCount = 1;
    write.descriptorType = bindings_[i].descriptorType;
    // Vulkan numbers the sampler and image types 0 to 3, below the texel buffers, and those types
    // read pImageInfo.
    if (bindings_[i].descriptorType < VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER) {
      imageInfos_[i] = {resources_[i].sampler, resources_[i].view, resources_[i].layout};
      write.pImageInfo = &imageInfos_[i];
    } else {
      write.pBufferInfo = &bufferInfos_[i];
    }
    writes_.push_back(write);
  }
  // Handed out only now, so a failure above leaves both outputs null.
  outLayout = layout_;
  outSet = set_;
  return VK_SUCCESS;
}

}  // namespace IBLLib
