#pragma once

// A render pass of one graphics subpass that uses every colour attachment in order.

#include <vector>

#include "tarven_ibl_baker/vk_info.hpp"
#include <vulkan/vulkan.h>

namespace IBLLib {

class RenderPassDesc {
public:
  /// The attachment and a colour reference to it in its final layout.
  void addAttachment(VkFormat format, VkAttachmentLoadOp loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                     VkAttachmentStoreOp storeOp = VK_ATTACHMENT_STORE_OP_STORE,
                     VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT,
                     VkImageLayout initialLayout = VK_IMAGE_LAYOUT_UNDEFINED,
                     VkImageLayout finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                     VkAttachmentLoadOp stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                     VkAttachmentStoreOp stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE);

  /// A dependency of the subpass, in place of the implicit one from outside the pass.
  void addDependency(const VkSubpassDependency& dependency) { dependencies_.push_back(dependency); }

  /// The creation record with its subpass and the dependencies added.
  const VkRenderPassCreateInfo& getInfo();

private:
  std::vector<VkAttachmentDescription> attachments_;
  std::vector<VkAttachmentReference> colorReferences_;
  std::vector<VkSubpassDependency> dependencies_;
  VkSubpassDescription subpass_{};
  VkRenderPassCreateInfo info_ = vkInfo<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
};

}  // namespace IBLLib
