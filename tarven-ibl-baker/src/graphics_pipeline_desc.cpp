/*
 * Gathers the state of one graphics pipeline in members and links them into a
 * VkGraphicsPipelineCreateInfo on request. The defaults draw filled triangles without depth test,
 * culling or multisampling; callers then add stages, blend attachments, extent, layout and render
 * pass, and ask for the struct last. That struct points into this object, so it is good only while
 * the object lives and is not changed.
 */
#include "tarven_ibl_baker/graphics_pipeline_desc.hpp"
#include "tarven_ibl_baker/vk_info.hpp"

namespace IBLLib {

GraphicsPipelineDesc::GraphicsPipelineDesc() {
  inputAssembly_.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  inputAssembly_.primitiveRestartEnable = VK_FALSE;
  viewportState_.viewportCount = 1;
  viewportState_.scissorCount = 1;
  rasterization_.polygonMode = VK_POLYGON_MODE_FILL;
  rasterization_.cullMode = VK_CULL_MODE_NONE;
  rasterization_.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  rasterization_.depthBiasEnable = VK_FALSE;
  rasterization_.depthBiasConstantFactor = 1.0f;
  rasterization_.depthBiasClamp = 0.0f;
  rasterization_.depthBiasSlopeFactor = 1.0f;
  rasterization_.lineWidth = 1.0f;
  multisample_.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  depthStencil_.depthTestEnable = VK_FALSE;
  depthStencil_.depthWriteEnable = VK_FALSE;
  depthStencil_.depthCompareOp = VK_COMPARE_OP_LESS;
  depthStencil_.stencilTestEnable = VK_FALSE;
  depthStencil_.minDepthBounds = 0.0f;
  depthStencil_.maxDepthBounds = 1.0f;
  colorBlend_.logicOpEnable = VK_FALSE;
  colorBlend_.logicOp = VK_LOGIC_OP_COPY;
  // Vulkan ignores the pipeline's own value for each state listed here, such as the lineWidth set
  // above. Viewport and scissor are not listed, so they are fixed at pipeline creation and
  // setViewportExtent must run before that.
  dynamicStates_ = {VK_DYNAMIC_STATE_LINE_WIDTH,           VK_DYNAMIC_STATE_DEPTH_BIAS,
                    VK_DYNAMIC_STATE_BLEND_CONSTANTS,      VK_DYNAMIC_STATE_DEPTH_BOUNDS,
                    VK_DYNAMIC_STATE_STENCIL_COMPARE_MASK, VK_DYNAMIC_STATE_STENCIL_WRITE_MASK,
                    VK_DYNAMIC_STATE_STENCIL_REFERENCE};
}

void GraphicsPipelineDesc::addShaderStage(VkShaderModule module, VkShaderStageFlagBits stage, const char* entryName,
                                          const VkSpecializationInfo* specialization) {
  // A null module is skipped without an error. The entry name and specialization are kept as
  // pointers and must outlive the pipeline's creation.
  if (module == VK_NULL_HANDLE) return;
  VkPipelineShaderStageCreateInfo info = vkInfo<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
  info.stage = stage;
  info.module = module;
  info.pName = entryName;
  info.pSpecializationInfo = specialization;
  stages_.push_back(info);
}

// Vulkan wants one state per colour attachment of the subpass, which is why panoramaToCubemap
// passes a count of 6.
void GraphicsPipelineDesc::addColorBlendAttachment(const VkPipelineColorBlendAttachmentState& state,
                                                   std::uint32_t count) {
  blendAttachments_.insert(blendAttachments_.end(), count, state);
}

void GraphicsPipelineDesc::setViewportExtent(VkExtent2D extent) {
  viewport_ = {0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
  scissor_ = {{0, 0}, extent};
}

const VkGraphicsPipelineCreateInfo& GraphicsPipelineDesc::getInfo() {
  // The pointers are set again on each call, since the vectors may have moved their storage while
  // growing.
  viewportState_.pViewports = &viewport_;
  viewportState_.pScissors = &scissor_;
  colorBlend_.attachmentCount = static_cast<std::uint32_t>(blendAttachments_.size());
  colorBlend_.pAttachments = blendAttachments_.data();
  dynamicState_.dynamicStateCount = static_cast<std::uint32_t>(dynamicStates_.size());
  dynamicState_.pDynamicStates = dynamicStates_.data();
  info_.stageCount = static_cast<std::uint32_t>(stages_.size());
  info_.pStages = stages_.data();
  info_.pVertexInputState = &vertexInput_;
  info_.pInputAssemblyState = &inputAssembly_;
  info_.pViewportState = &viewportState_;
  info_.pRasterizationState = &rasterization_;
  info_.pMultisampleState = &multisample_;
  info_.pDepthStencilState = &depthStencil_;
  info_.pColorBlendState = &colorBlend_;
  info_.pDynamicState = &dynamicState_;
  return info_;
}

}  // namespace IBLLib
