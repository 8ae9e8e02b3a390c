#pragma once

// The sampler's Vulkan layer: one instance, one device with one queue, a command pool, a
// descriptor pool and a pipeline cache. Every object it creates is remembered and
// destroyed at shutdown in a fixed order; objects are never destroyed one by one except
// staging buffers and command buffers. Each call prints one line naming a failed Vulkan
// call with its result and returns that result; nothing throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace IBLLib {

/// The result of a call whose device, pool or queue is missing, or whose image or buffer
/// is not one of the helper's own.
inline constexpr VkResult kNotAvailable = VK_RESULT_MAX_ENUM;

/// The first memory type (ascending) that `typeBits` allows and whose property flags hold
/// every flag of `required`.
std::optional<std::uint32_t> findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& properties,
                                                 std::uint32_t typeBits, VkMemoryPropertyFlags required);

class vkHelper {
public:
  struct Image {
    VkImageCreateInfo info{};
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    std::vector<VkImageView> views;
  };
  struct Buffer {
    VkBufferCreateInfo info{};
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
  };

  vkHelper() = default;
  ~vkHelper();
  vkHelper(const vkHelper&) = delete;
  vkHelper& operator=(const vkHelper&) = delete;

  /// Instance (with the validation layer when `debug` and installed), physical device
  /// `physicalDeviceIndex`, the first queue family with graphics and transfer, device,
  /// pools, and the pipeline cache (seeded from `pipelineCachePath` when it reads).
  VkResult initialize(std::uint32_t physicalDeviceIndex = 0, std::uint32_t descriptorPoolFactor = 1, bool debug = false,
                      const char* pipelineCachePath = nullptr);
  /// Destroys everything (storing the pipeline cache when a path is set); a second call
  /// does nothing.
  void shutdown();

  VkResult createCommandBuffer(VkCommandBuffer& outCommandBuffer,
                               VkCommandBufferLevel level = VK_COMMAND_BUFFER_LEVEL_PRIMARY);
  void destroyCommandBuffer(VkCommandBuffer commandBuffer);
  VkResult beginCommandBuffer(VkCommandBuffer commandBuffer, VkCommandBufferUsageFlags flags = 0);
  VkResult endCommandBuffer(VkCommandBuffer commandBuffer);
  /// Submits and waits for the queue to go idle.
  VkResult executeCommandBuffer(VkCommandBuffer commandBuffer);
  VkResult executeCommandBuffers(const std::vector<VkCommandBuffer>& commandBuffers);

  VkResult loadShaderModule(VkShaderModule& outModule, const std::uint32_t* words, std::size_t byteSize);
  VkResult createDecriptorSetLayout(VkDescriptorSetLayout& outLayout, const VkDescriptorSetLayoutCreateInfo& info);
  VkResult allocateDescriptorSet(VkDescriptorSet& outSet, VkDescriptorSetLayout layout);
  void bindDescriptorSet(VkCommandBuffer commandBuffer, VkPipelineLayout pipelineLayout, VkDescriptorSet set,
                         VkPipelineBindPoint bindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS, std::uint32_t firstSet = 0,
                         const std::vector<std::uint32_t>& dynamicOffsets = {}) const;
  void updateDescriptorSets(const std::vector<VkWriteDescriptorSet>& writes,
                            const std::vector<VkCopyDescriptorSet>& copies = {}) const;
  VkResult createPipelineLayout(VkPipelineLayout& outLayout, VkDescriptorSetLayout setLayout,
                                const std::vector<VkPushConstantRange>& pushConstantRanges = {});
  /// A graphics pipeline, created through the pipeline cache.
  VkResult createPipeline(VkPipeline& outPipeline, const VkGraphicsPipelineCreateInfo& info);
  VkResult createRenderPass(VkRenderPass& outRenderPass, const VkRenderPassCreateInfo& info);

  VkResult createBufferAndAllocate(VkBuffer& outBuffer, VkDeviceSize size, VkBufferUsageFlags usage,
                                   VkMemoryPropertyFlags memoryFlags,
                                   VkSharingMode sharingMode = VK_SHARING_MODE_EXCLUSIVE,
                                   VkBufferCreateFlags createFlags = 0);
  void destroyBuffer(VkBuffer buffer);
  VkResult writeBufferData(VkBuffer buffer, const void* data, std::size_t size);
  VkResult readBufferData(VkBuffer buffer, void* data, std::size_t size, std::size_t offset = 0);

  VkResult createImage2DAndAllocate(VkImage& outImage, std::uint32_t width, std::uint32_t height, VkFormat format,
                                    VkImageUsageFlags usage, std::uint32_t mipLevels = 1, std::uint32_t arrayLayers = 1,
                                    VkImageTiling tiling = VK_IMAGE_TILING_OPTIMAL,
                                    VkMemoryPropertyFlags memoryFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                    VkSharingMode sharingMode = VK_SHARING_MODE_EXCLUSIVE,
                                    VkImageCreateFlags createFlags = 0);
  /// A view recorded with its image; format 0 (undefined) takes the image's own.
  VkResult createImageView(VkImageView& outView, VkImage image, const VkImageSubresourceRange& range,
                           VkFormat format = VK_FORMAT_UNDEFINED, VkImageViewType viewType = VK_IMAGE_VIEW_TYPE_2D,
                           VkComponentMapping components = {});
  /// The whole tightly packed buffer into level 0, all layers, in transfer-destination layout.
  void copyBufferToBasicImage2D(VkCommandBuffer commandBuffer, VkBuffer buffer, VkImage image) const;
  void copyImage2DToBuffer(VkCommandBuffer commandBuffer, VkImage image, VkBuffer buffer,
                           const VkBufferImageCopy& region) const;

  void imageBarrier(VkCommandBuffer commandBuffer, VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                    VkPipelineStageFlags srcStage, VkAccessFlags srcAccess, VkPipelineStageFlags dstStage,
                    VkAccessFlags dstAccess, const VkImageSubresourceRange& range) const;
  void transitionImageToTransferWrite(VkCommandBuffer commandBuffer, VkImage image, VkImageLayout oldLayout) const;
  void transitionImageToShaderRead(VkCommandBuffer commandBuffer, VkImage image, VkImageLayout oldLayout) const;

  VkResult createFramebuffer(VkFramebuffer& outFramebuffer, VkRenderPass renderPass, std::uint32_t width,
                             std::uint32_t height, const std::vector<VkImageView>& views, std::uint32_t layers = 1);
  void beginRenderPass(VkCommandBuffer commandBuffer, VkRenderPass renderPass, VkFramebuffer framebuffer,
                       const VkRect2D& area, const std::vector<VkClearValue>& clearValues = {},
                       VkSubpassContents contents = VK_SUBPASS_CONTENTS_INLINE) const;

  /// Linear filtering, mirrored-repeat addressing, LOD 0 to 1, no anisotropy or comparison.
  static void fillSamplerCreateInfo(VkSamplerCreateInfo& info);
  VkResult createSampler(VkSampler& outSampler, VkSamplerCreateInfo info);

  /// The creation record of one of the helper's images; null for any other.
  const VkImageCreateInfo* getCreateInfo(VkImage image) const;

  bool debug() const { return debug_; }

private:
  VkResult allocateAndBind(VkMemoryRequirements requirements, VkMemoryPropertyFlags flags, VkDeviceMemory& outMemory,
                           const char* allocateMessage);
  Buffer* findBuffer(VkBuffer buffer);
  Image* findImage(VkImage image);
  const Image* findImage(VkImage image) const;
  void storePipelineCache();

  VkInstance instance_ = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice_ = VK_NULL_HANDLE;
  VkPhysicalDeviceFeatures features_{};
  VkPhysicalDeviceMemoryProperties memoryProperties_{};
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  std::int32_t queueFamilyIndex_ = -1;
  VkCommandPool commandPool_ = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool_ = VK_NULL_HANDLE;
  VkPipelineCache pipelineCache_ = VK_NULL_HANDLE;
  std::optional<std::string> pipelineCachePath_;
  std::vector<VkShaderModule> shaderModules_;
  std::vector<VkDescriptorSetLayout> descriptorSetLayouts_;
  std::vector<VkPipelineLayout> pipelineLayouts_;
  std::vector<VkPipeline> pipelines_;
  std::vector<VkRenderPass> renderPasses_;
  std::vector<VkFramebuffer> framebuffers_;
  std::vector<Buffer> buffers_;
  std::vector<Image> images_;
  std::vector<VkSampler> samplers_;
  bool debug_ = false;
};

}  // namespace IBLLib
