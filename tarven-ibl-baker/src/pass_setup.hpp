#pragma once

// What the panorama and filter passes set up alike.

#include <cstdint>

#include <vulkan/vulkan.h>

#include "tarven_ibl_baker/render_pass_desc.hpp"
#include "tarven_ibl_baker/vk_helper.hpp"

namespace IBLLib::detail {

/// A colour attachment as both passes use it: contents not loaded, stored, one sample,
/// from undefined to colour-attachment-optimal.
inline void addColourAttachment(RenderPassDesc& desc, VkFormat format) {
  desc.addAttachment(format, VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_ATTACHMENT_STORE_OP_STORE, VK_SAMPLE_COUNT_1_BIT,
                     VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
}

/// Blending off, all four channels written.
inline VkPipelineColorBlendAttachmentState opaqueBlend() {
  VkPipelineColorBlendAttachmentState state{};
  state.blendEnable = VK_FALSE;
  state.colorWriteMask =
      VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  return state;
}

/// Levels [0, levelCount) of all six layers, from undefined to colour-attachment-optimal
/// before a pass draws into them.
inline void toRenderTarget(vkHelper& helper, VkCommandBuffer commandBuffer, VkImage image, std::uint32_t baseLevel,
                           std::uint32_t levelCount) {
  helper.imageBarrier(commandBuffer, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      {VK_IMAGE_ASPECT_COLOR_BIT, baseLevel, levelCount, 0, 6});
}

}  // namespace IBLLib::detail
