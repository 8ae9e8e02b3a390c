#pragma once

// One graphics-pipeline creation record with all its sub-records: no vertex input, a
// triangle list, one static viewport and scissor, filled polygons without culling, one
// sample, no depth or stencil test, no logic operation, and the dynamic states line width,
// depth bias, blend constants, depth bounds and the three stencil values.

#include <cstdint>
#include <vector>

#include "tarven_ibl_baker/vk_info.hpp"
#include <vulkan/vulkan.h>

namespace IBLLib {

class GraphicsPipelineDesc {
public:
  GraphicsPipelineDesc();
  GraphicsPipelineDesc(const GraphicsPipelineDesc&) = delete;
  GraphicsPipelineDesc& operator=(const GraphicsPipelineDesc&) = delete;

  /// A null module is ignored.
  void addShaderStage(VkShaderModule module, VkShaderStageFlagBits stage, const char* entryName = "main",
                      const VkSpecializationInfo* specialization = nullptr);
  /// `count` copies of `state`.
  void addColorBlendAttachment(const VkPipelineColorBlendAttachmentState& state, std::uint32_t count = 1);
  /// Viewport (0, 0, width, height, depth 0 to 1) and the scissor of the same rectangle.
  void setViewportExtent(VkExtent2D extent);
  void setPipelineLayout(VkPipelineLayout layout) { info_.layout = layout; }
  void setRenderPass(VkRenderPass renderPass, std::uint32_t subpass = 0) {
    info_.renderPass = renderPass;
    info_.subpass = subpass;
  }

  /// The creation record with every sub-record and count linked in.
  const VkGraphicsPipelineCreateInfo& getInfo();

private:
  VkGraphicsPipelineCreateInfo info_ = vkInfo<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
  std::vector<VkPipelineShaderStageCreateInfo> stages_;
  VkPipelineVertexInputStateCreateInfo vertexInput_ = vkInfo<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
  VkPipelineInputAssemblyStateCreateInfo inputAssembly_ = vkInfo<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
  VkViewport viewport_{};
  VkRect2D scissor_{};
  VkPipelineViewportStateCreateInfo viewportState_ = vkInfo<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
  VkPipelineRasterizationStateCreateInfo rasterization_ = vkInfo<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
  VkPipelineMultisampleStateCreateInfo multisample_ = vkInfo<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
  VkPipelineDepthStencilStateCreateInfo depthStencil_ = vkInfo<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
  std::vector<VkPipelineColorBlendAttachmentState> blendAttachments_;
  VkPipelineColorBlendStateCreateInfo colorBlend_ = vkInfo<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
  std::vector<VkDynamicState> dynamicStates_;
  VkPipelineDynamicStateCreateInfo dynamicState_ = vkInfo<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
};

}  // namespace IBLLib
