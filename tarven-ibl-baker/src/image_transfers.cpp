/*
 * Moves image data from a file to the GPU, down a mip chain and between formats. The upload runs
 * its own command buffer from start to finish, while mipmap generation and format conversion only
 * record into the caller's, so their results exist once the caller has submitted it. Layout
 * transitions frame each step, and the layout an image is left in is the one the next step has to
 * be told as its current layout.
 */
#include "tarven_ibl_baker/image_transfers.hpp"

#include <cstdio>

#include "tarven_ibl_baker/stb_image.hpp"

namespace IBLLib {

Result uploadImage(vkHelper& helper, const char* inputPath, VkImage& outImage) {
  outImage = VK_NULL_HANDLE;
  STBImage panorama;
  if (panorama.loadHdr(inputPath) != Result::Success) return Result::InputPanoramaFileNotFound;
  const auto width = static_cast<std::uint32_t>(panorama.getWidth());
  const auto height = static_cast<std::uint32_t>(panorama.getHeight());

  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  if (helper.createCommandBuffer(commandBuffer) != VK_SUCCESS) return Result::VulkanError;
  VkBuffer staging = VK_NULL_HANDLE;
  // Four 32-bit floats per texel give 16 bytes, matching the image format below; a 2048 by 1024
  // panorama needs 33554432 bytes. Widening width first keeps the product in 64 bits.
  const VkDeviceSize size = VkDeviceSize(width) * height * 16;
  Result result = Result::VulkanError;
  // The chain stops at the first failure with result still VulkanError, and both outcomes reach
  // the same cleanup below.
  if (helper.createBufferAndAllocate(staging, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) ==
          VK_SUCCESS &&
      helper.writeBufferData(staging, panorama.getData(), size) == VK_SUCCESS &&
      helper.createImage2DAndAllocate(outImage, width, height, VK_FORMAT_R32G32B32A32_SFLOAT,
                                      VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                          VK_IMAGE_USAGE_SAMPLED_BIT) == VK_SUCCESS &&
      helper.beginCommandBuffer(commandBuffer, VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT) == VK_SUCCESS) {
    helper.transitionImageToTransferWrite(commandBuffer, outImage, VK_IMAGE_LAYOUT_UNDEFINED);
    helper.copyBufferToBasicImage2D(commandBuffer, staging, outImage);
    helper.transitionImageToShaderRead(commandBuffer, outImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    if (helper.endCommandBuffer(commandBuffer) == VK_SUCCESS && helper.executeCommandBuffer(commandBuffer) == VK_SUCCESS)
      result = Result::Success;
  }
  // The GPU copy reads the staging buffer, so it may go only after executeCommandBuffer has
  // returned.
  helper.destroyBuffer(staging);
  helper.destroyCommandBuffer(commandBuffer);
  return result;
}

// Builds a cube's mip chain by halving: each level becomes a transfer target, receives a linear
// blit of the level above for all six faces, then becomes the source for the next. All levels must
// start in currentLayout and level 0 must already hold the picture. levelCount may not exceed the
// full chain, or width >> i would reach 0.
void generateMipmapLevels(vkHelper& helper, VkCommandBuffer commandBuffer, VkImage image, std::uint32_t levelCount,
                          std::uint32_t width, VkImageLayout currentLayout) {
  const auto level = [](std::uint32_t i) { return VkImageSubresourceRange{VK_IMAGE_ASPECT_COLOR_BIT, i, 1, 0, 6}; };
  helper.imageBarrier(commandBuffer, image, currentLayout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT, level(0));
  for (std::uint32_t i = 1; i < levelCount; ++i) {
    helper.imageBarrier(commandBuffer, image, currentLayout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                        VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, level(i));
    // With width 256 and i = 3 the blit scales an edge of 64 texels down to 32.
    const auto above = static_cast<std::int32_t>(width >> (i - 1));
    const auto below = static_cast<std::int32_t>(width >> i);
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i - 1, 0, 6};
    blit.srcOffsets[1] = {above, above, 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 6};
    blit.dstOffsets[1] = {below, below, 1};
    vkCmdBlitImage(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
    // The next round reads this level, so its write has to finish first. The last level is moved
    // too, which lets one barrier after the loop take the whole chain from a single layout.
    helper.imageBarrier(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                        VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT,
                        VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                        level(i));
  }
  helper.imageBarrier(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT,
                      VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT,
                      {VK_IMAGE_ASPECT_COLOR_BIT, 0, levelCount, 0, 6});
}

// Copies every level and layer of source into a new image of another format. A blit converts texel
// values, while vkCmdCopyImage would copy the raw bits. Only the width is read, so source must be
// square, and outImage has to be null on entry. Afterwards source is in TRANSFER_SRC_OPTIMAL and
// outImage in TRANSFER_DST_OPTIMAL.
Result convertVkFormat(vkHelper& helper, VkCommandBuffer commandBuffer, VkImage source, VkImage& outImage,
                       VkFormat format, VkImageLayout currentLayout) {
  const VkImageCreateInfo* info = helper.getCreateInfo(source);
  if (!info) return Result::InvalidArgument;
  if (outImage != VK_NULL_HANDLE) {
    std::printf("Expecting empty outImage\n");
    return Result::InvalidArgument;
  }
  const std::uint32_t width = info->extent.width;
  const std::uint32_t levels = info->mipLevels;
  const std::uint32_t layers = info->arrayLayers;
  if (helper.createImage2DAndAllocate(outImage, width, width, format,
                                      VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, levels,
                                      layers) != VK_SUCCESS)
    return Result::VulkanError;
  const VkImageSubresourceRange all{VK_IMAGE_ASPECT_COLOR_BIT, 0, levels, 0, layers};
  helper.imageBarrier(commandBuffer, outImage, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, all);
  helper.imageBarrier(commandBuffer, source, currentLayout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT, all);
  for (std::uint32_t i = 0; i < levels; ++i) {
    const auto edge = static_cast<std::int32_t>(width >> i);
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, layers};
    blit.srcOffsets[1] = {edge, edge, 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, layers};
    blit.dstOffsets[1] = {edge, edge, 1};
    vkCmdBlitImage(commandBuffer, source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, outImage,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
  }
  return Result::Success;
}

}  // namespace IBLLib
