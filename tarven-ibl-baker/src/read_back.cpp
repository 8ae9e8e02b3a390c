/*
 * Brings images back from the GPU and saves them, a cube image as KTX and a 2D image as PNG. Both
 * paths look up the image's create info, make host-visible buffers, submit a layout change with
 * the copies, then read the buffers and write the file. The buffers hold valid data only once that
 * submission has succeeded. Both paths take the width for both edges, so images must be square,
 * and the copies leave them in TRANSFER_SRC_OPTIMAL.
 */
#include "tarven_ibl_baker/read_back.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

#include "tarven_ibl_baker/format_tables.hpp"
#include "tarven_ibl_baker/ktx_image.hpp"
#include "tarven_ibl_baker/stb_image.hpp"

namespace IBLLib {

namespace {

// Coherent memory lets the host read the copied bytes without an explicit invalidate.
constexpr VkMemoryPropertyFlags kHostMemory = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

/// Records the copies `record` makes into a one-time command buffer, submits it and waits.
template <class Record>
Result submitCopies(vkHelper& helper, Record record) {
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  if (helper.createCommandBuffer(commandBuffer) != VK_SUCCESS) return Result::VulkanError;
  Result result = Result::VulkanError;
  if (helper.beginCommandBuffer(commandBuffer, VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT) == VK_SUCCESS) {
    record(commandBuffer);
    if (helper.endCommandBuffer(commandBuffer) == VK_SUCCESS && helper.executeCommandBuffer(commandBuffer) == VK_SUCCESS)
      result = Result::Success;
  }
  helper.destroyCommandBuffer(commandBuffer);
  return result;
}

// Makes the copies wait for colour attachment writes, over the given number of levels and layers
// counted from 0. currentLayout must be the image's real layout, or its contents may be lost.
void toTransferSource(vkHelper& helper, VkCommandBuffer commandBuffer, VkImage image, VkImageLayout currentLayout,
                      std::uint32_t levels, std::uint32_t layers) {
  helper.imageBarrier(commandBuffer, image, currentLayout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                      {VK_IMAGE_ASPECT_COLOR_BIT, 0, levels, 0, layers});
}

// Zero bufferOffset, bufferRowLength and bufferImageHeight mean that the layer's rows lie tightly
// packed from the buffer's start, which the buffer sizes below count on.
VkBufferImageCopy wholeLayer(std::uint32_t level, std::uint32_t layer, std::uint32_t edge) {
  VkBufferImageCopy region{};
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, layer, 1};
  region.imageExtent = {edge, edge, 1};
  return region;
}

}  // namespace

// Runs in three stages: allocate all buffers, copy everything in a single submission, then hand
// the faces one by one to a KtxImage. The image needs six layers, and one without create info
// gives InvalidArgument.
Result downloadCubemap(vkHelper& helper, VkImage image, const char* outputPath, VkImageLayout currentLayout) {
  const VkImageCreateInfo* info = helper.getCreateInfo(image);
  if (!info) return Result::InvalidArgument;
  const VkFormat format = info->format;
  const std::uint32_t edge = info->extent.width;
  const std::uint32_t levels = info->mipLevels;
  const std::uint32_t texelSize = getFormatSize(format);

  // One staging buffer per level and face, level by level.
  std::vector<VkBuffer> buffers;
  for (std::uint32_t level = 0; level < levels; ++level) {
    const std::uint32_t levelEdge = edge >> level;
    for (std::uint32_t face = 0; face < 6; ++face) {
      VkBuffer buffer = VK_NULL_HANDLE;
      // For 8 bytes a texel and an edge of 256, level 0 takes 524288 bytes per face and level 3,
      // with an edge of 32, takes 8192.
      if (helper.createBufferAndAllocate(buffer, VkDeviceSize(texelSize) * levelEdge * levelEdge,
                                         VK_BUFFER_USAGE_TRANSFER_DST_BIT, kHostMemory) != VK_SUCCESS)
        return Result::VulkanError;
      buffers.push_back(buffer);
    }
  }
  const Result copied = submitCopies(helper, [&](VkCommandBuffer commandBuffer) {
    toTransferSource(helper, commandBuffer, image, currentLayout, levels, 6);
    for (std::uint32_t level = 0; level < levels; ++level)
      for (std::uint32_t face = 0; face < 6; ++face)
        helper.copyImage2DToBuffer(commandBuffer, image, buffers[level * 6 + face],
                                   wholeLayer(level, face, edge >> level));
  });
  if (copied != Result::Success) return copied;

  KtxImage ktx(edge, edge, format, levels, true);
  std::vector<std::byte> face;
  for (std::uint32_t level = 0; level < levels; ++level) {
    const std::uint32_t levelEdge = edge >> level;
    face.resize(std::size_t(texelSize) * levelEdge * levelEdge);
    for (std::uint32_t f = 0; f < 6; ++f) {
      // Same index as in the copy: level 2, face 3 is buffer 15.
      const VkBuffer buffer = buffers[level * 6 + f];
      if (helper.readBufferData(buffer, face.data(), face.size()) != VK_SUCCESS) return Result::VulkanError;
      if (const Result written = ktx.writeFace(face.data(), f, level); written != Result::Success) return written;
      helper.destroyBuffer(buffer);
    }
  }
  if (const Result saved = ktx.save(outputPath); saved != Result::Success) {
    std::printf("Could not save to path %s \n", outputPath);
    return saved;
  }
  return Result::Success;
}

// Saves level 0 of layer 0 as an RGB PNG whatever channels the format has: a fourth channel is
// dropped and absent ones stay 0, so a two-channel image has no blue.
Result download2DImage(vkHelper& helper, VkImage image, const char* outputPath, VkImageLayout currentLayout) {
  const VkImageCreateInfo* info = helper.getCreateInfo(image);
  if (!info) return Result::InvalidArgument;
  const std::uint32_t width = info->extent.width;
  const std::uint32_t texelSize = getFormatSize(info->format);
  const std::uint32_t channels = getChannelCount(info->format);
  const std::size_t size = std::size_t(texelSize) * width * width;

  VkBuffer buffer = VK_NULL_HANDLE;
  if (helper.createBufferAndAllocate(buffer, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, kHostMemory) != VK_SUCCESS)
    return Result::VulkanError;
  const Result copied = submitCopies(helper, [&](VkCommandBuffer commandBuffer) {
    toTransferSource(helper, commandBuffer, image, currentLayout, 1, 1);
    helper.copyImage2DToBuffer(commandBuffer, image, buffer, wholeLayer(0, 0, width));
  });
  if (copied != Result::Success) return copied;
  std::vector<unsigned char> texels(size);
  if (helper.readBufferData(buffer, texels.data(), size) != VK_SUCCESS) return Result::VulkanError;

  // First channel, and the second and third where the format has them, byte by byte.
  const std::size_t componentSize = channels == 0 ? 0 : texelSize / channels;
  std::vector<unsigned char> rgb(std::size_t(width) * width * 3, 0);
  // In a format with four 1-byte channels, green of pixel 10 is read from byte 41 and goes to byte
  // 31. A channel count of 0 makes componentSize 0 and skips the loop, leaving the picture black.
  for (std::size_t pixel = 0; pixel < std::size_t(width) * width && componentSize > 0; ++pixel)
    for (std::uint32_t c = 0; c < 3 && c < channels; ++c)
      rgb[pixel * 3 + c] = texels[pixel * texelSize + c * componentSize];
  const Result saved = STBImage::savePng(outputPath, static_cast<std::int32_t>(width), static_cast<std::int32_t>(width),
                                         3, rgb.data());
  if (saved == Result::Success) helper.destroyBuffer(buffer);
  return saved;
}

}  // namespace IBLLib
