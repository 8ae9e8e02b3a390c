/*
 * Collects attachments and dependencies for a render pass with one graphics subpass, then hands
 * out a create-info that points into its own storage.
 */
#include "tarven_ibl_baker/render_pass_desc.hpp"

#include <cstdint>

namespace IBLLib {

void RenderPassDesc::addAttachment(VkFormat format, VkAttachmentLoadOp loadOp, VkAttachmentStoreOp storeOp,
                                   VkSampleCountFlagBits samples, VkImageLayout initialLayout,
                                   VkImageLayout finalLayout, VkAttachmentLoadOp stencilLoadOp,
                                   VkAttachmentStoreOp stencilStoreOp) {
  // The index is the size before the push below, so the first attachment gets 0. The subpass uses
  // finalLayout too, so no layout change follows at the end of the pass.
  colorReferences_.push_back({static_cast<std::uint32_t>(attachments_.size()), finalLayout});
  attachments_.push_back({0, format, samples, loadOp, storeOp, stencilLoadOp, stencilStoreOp, initialLayout, finalLayout});
}

// Call it after the last add, since a later one may reallocate the vectors behind these pointers.
// The result is usable while this object lives.
const VkRenderPassCreateInfo& RenderPassDesc::getInfo() {
  subpass_.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass_.colorAttachmentCount = static_cast<std::uint32_t>(colorReferences_.size());
  subpass_.pColorAttachments = colorReferences_.data();
  info_.attachmentCount = static_cast<std::uint32_t>(attachments_.size());
  info_.pAttachments = attachments_.data();
  info_.subpassCount = 1;
  info_.pSubpasses = &subpass_;
  info_.dependencyCount = static_cast<std::uint32_t>(dependencies_.size());
  info_.pDependencies = dependencies_.data();
  return info_;
}

}  // namespace IBLLib
