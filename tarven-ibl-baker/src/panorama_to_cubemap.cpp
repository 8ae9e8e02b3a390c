/*
 * Projects a panorama onto the six faces of a cube image in one draw, with the faces bound as six
 * colour attachments and the panorama as the fragment shader's texture. All Vulkan objects are
 * created first and commands are recorded last, so an error leaves the command buffer as it was.
 * Nothing is submitted here, so the objects must stay alive until the caller has executed the
 * commands.
 */
#include <vector>

#include "pass_setup.hpp"
#include "shader_sources.hpp"
#include "tarven_ibl_baker/descriptor_set_info.hpp"
#include "tarven_ibl_baker/graphics_pipeline_desc.hpp"
#include "tarven_ibl_baker/ibl_lib.hpp"
#include "tarven_ibl_baker/shader_compiler.hpp"

namespace IBLLib {

Result panoramaToCubemap(vkHelper& helper, VkCommandBuffer commandBuffer, VkShaderModule vertexModule,
                         VkImage panoramaImage, VkImage cubeImage) {
  const VkImageCreateInfo* cubeInfo = helper.getCreateInfo(cubeImage);
  if (!cubeInfo) return Result::InvalidArgument;
  const VkFormat format = cubeInfo->format;
  const std::uint32_t edge = cubeInfo->extent.width;
  const std::uint32_t levels = cubeInfo->mipLevels;

  VkShaderModule fragmentModule = VK_NULL_HANDLE;
  if (const Result compiled = compileShader(helper, kFilterFragmentSource, "panoramaToCubeMap", fragmentModule,
                                            ShaderCompiler::Stage::Fragment);
      compiled != Result::Success)
    return compiled;

  RenderPassDesc renderPassDesc;
  // One attachment per face, in layer order; the blend states and framebuffer views below must
  // match this count of 6.
  for (int face = 0; face < 6; ++face) detail::addColourAttachment(renderPassDesc, format);
  VkRenderPass renderPass = VK_NULL_HANDLE;
  if (helper.createRenderPass(renderPass, renderPassDesc.getInfo()) != VK_SUCCESS) return Result::VulkanError;

  VkSamplerCreateInfo samplerInfo{};
  vkHelper::fillSamplerCreateInfo(samplerInfo);
  samplerInfo.maxLod = float(levels + 1);
  VkSampler sampler = VK_NULL_HANDLE;
  VkImageView panoramaView = VK_NULL_HANDLE;
  if (helper.createSampler(sampler, samplerInfo) != VK_SUCCESS ||
      helper.createImageView(panoramaView, panoramaImage, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}) != VK_SUCCESS)
    return Result::VulkanError;

  DescriptorSetInfo setInfo;
  // The panorama must be in this layout when the draw runs, which is how uploadImage leaves it.
  setInfo.addCombinedImageSampler(sampler, panoramaView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0,
                                  VK_SHADER_STAGE_FRAGMENT_BIT);
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  if (setInfo.create(helper, setLayout, set) != VK_SUCCESS) return Result::VulkanError;
  helper.updateDescriptorSets(setInfo.getWrites());

  VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
  if (helper.createPipelineLayout(pipelineLayout, setLayout) != VK_SUCCESS) return Result::VulkanError;
  GraphicsPipelineDesc pipelineDesc;
  pipelineDesc.addShaderStage(vertexModule, VK_SHADER_STAGE_VERTEX_BIT, "main");
  // The name has to equal the entry point given to compileShader above; the vertex module uses
  // main.
  pipelineDesc.addShaderStage(fragmentModule, VK_SHADER_STAGE_FRAGMENT_BIT, "panoramaToCubeMap");
  pipelineDesc.addColorBlendAttachment(detail::opaqueBlend(), 6);
  pipelineDesc.setViewportExtent({edge, edge});
  pipelineDesc.setPipelineLayout(pipelineLayout);
  pipelineDesc.setRenderPass(renderPass);
  VkPipeline pipeline = VK_NULL_HANDLE;
  if (helper.createPipeline(pipeline, pipelineDesc.getInfo()) != VK_SUCCESS) return Result::VulkanError;

  // Each view shows one layer at level 0, because a framebuffer attachment may cover only a single
  // mip level. The smaller levels are not drawn here.
  std::vector<VkImageView> faceViews(6);
  for (std::uint32_t face = 0; face < 6; ++face)
    if (helper.createImageView(faceViews[face], cubeImage, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, face, 1}) != VK_SUCCESS)
      return Result::VulkanError;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  if (helper.createFramebuffer(framebuffer, renderPass, edge, edge, faceViews) != VK_SUCCESS)
    return Result::VulkanError;

  // Moves the whole chain although only level 0 is drawn, so the other levels share its layout, as
  // generateMipmapLevels needs.
  detail::toRenderTarget(helper, commandBuffer, cubeImage, 0, levels);
  vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  helper.bindDescriptorSet(commandBuffer, pipelineLayout, set);
  helper.beginRenderPass(commandBuffer, renderPass, framebuffer, {{0, 0}, {edge, edge}});
  // One triangle with no vertex buffer bound: the vertex shader has to make its own positions and
  // cover the whole target.
  vkCmdDraw(commandBuffer, 3, 1, 0, 0);
  vkCmdEndRenderPass(commandBuffer);
  return Result::Success;
}

}  // namespace IBLLib
