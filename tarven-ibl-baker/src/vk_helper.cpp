#include "tarven_ibl_baker/vk_helper.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "print_line.hpp"
#include "tarven_ibl_baker/file_helper.hpp"
#include "tarven_ibl_baker/vk_info.hpp"

namespace IBLLib {

namespace {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

using console::printLine;

unsigned code(VkResult result) { return static_cast<unsigned>(result); }

}  // namespace

std::optional<std::uint32_t> findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& properties,
                                                 std::uint32_t typeBits, VkMemoryPropertyFlags required) {
  for (std::uint32_t i = 0; i < properties.memoryTypeCount && i < 32; ++i)
    if ((typeBits & (1u << i)) && (properties.memoryTypes[i].propertyFlags & required) == required) return i;
  return std::nullopt;
}

vkHelper::~vkHelper() { shutdown(); }

VkResult vkHelper::initialize(std::uint32_t physicalDeviceIndex, std::uint32_t descriptorPoolFactor, bool debug,
                              const char* pipelineCachePath) {
  if (pipelineCachePath) pipelineCachePath_ = pipelineCachePath;
  debug_ = debug;

  VkApplicationInfo application = vkInfo<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
  application.pApplicationName = "glTF-IBL-Sampler";
  application.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
  application.pEngineName = "IBLLib";
  application.engineVersion = VK_MAKE_VERSION(1, 0, 0);
  application.apiVersion = VK_MAKE_VERSION(1, 0, 0);

  std::vector<const char*> layers;
  if (debug) {
    std::uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> available(count);
    vkEnumerateInstanceLayerProperties(&count, available.data());
    const bool found = std::ranges::any_of(available, [](const VkLayerProperties& layer) {
      return std::strcmp(layer.layerName, kValidationLayer) == 0;
    });
    if (found) {
      std::printf("Found support for %s layer\n", kValidationLayer);
      layers.push_back(kValidationLayer);
    }
  }

  VkInstanceCreateInfo instanceInfo = vkInfo<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
  instanceInfo.pApplicationInfo = &application;
  instanceInfo.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
  instanceInfo.ppEnabledLayerNames = layers.data();
  VkResult result = vkCreateInstance(&instanceInfo, nullptr, &instance_);
  if (result != VK_SUCCESS) {
    instance_ = VK_NULL_HANDLE;
    std::printf("Failed to create Vulkan instance [%u]\n", code(result));
    return result;
  }
  printLine("Vulkan instance created");

  std::uint32_t deviceCount = 0;
  result = vkEnumeratePhysicalDevices(instance_, &deviceCount, nullptr);
  std::vector<VkPhysicalDevice> devices(deviceCount);
  if (result == VK_SUCCESS && deviceCount > 0) result = vkEnumeratePhysicalDevices(instance_, &deviceCount, devices.data());
  if (result != VK_SUCCESS && result != VK_INCOMPLETE) {
    std::printf("Failed to enumerate physical devices [%u]\n", code(result));
    return result;
  }
  if (physicalDeviceIndex >= deviceCount) {
    std::printf("Invalid physical device index %u, found %u devices\n", physicalDeviceIndex, deviceCount);
    return VK_ERROR_INITIALIZATION_FAILED;
  }
  physicalDevice_ = devices[physicalDeviceIndex];
  VkPhysicalDeviceProperties properties;
  vkGetPhysicalDeviceProperties(physicalDevice_, &properties);
  std::printf("Physical Device created: %s\n", properties.deviceName);
  std::printf("APIVersion: %u.%u.%u\n", properties.apiVersion >> 22, (properties.apiVersion >> 12) & 0x3FF,
              properties.apiVersion & 0xFFF);
  std::printf("DriverVersion: %u\n", properties.driverVersion);
  vkGetPhysicalDeviceFeatures(physicalDevice_, &features_);
  vkGetPhysicalDeviceMemoryProperties(physicalDevice_, &memoryProperties_);

  std::uint32_t familyCount = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice_, &familyCount, nullptr);
  std::vector<VkQueueFamilyProperties> families(familyCount);
  vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice_, &familyCount, families.data());
  const VkQueueFlags wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
  for (std::uint32_t i = 0; i < familyCount; ++i) {
    if (families[i].queueCount > 0 && (families[i].queueFlags & wanted) == wanted) {
      queueFamilyIndex_ = static_cast<std::int32_t>(i);
      break;
    }
  }
  if (queueFamilyIndex_ < 0) {
    printLine("Failed to find matching queue family");
    return kNotAvailable;
  }
  if (debug_) std::printf("Selected queue index %u\n", static_cast<unsigned>(queueFamilyIndex_));

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo = vkInfo<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
  queueInfo.queueFamilyIndex = static_cast<std::uint32_t>(queueFamilyIndex_);
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  VkDeviceCreateInfo deviceInfo = vkInfo<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  result = vkCreateDevice(physicalDevice_, &deviceInfo, nullptr, &device_);
  if (result != VK_SUCCESS) {
    device_ = VK_NULL_HANDLE;
    std::printf("Failed to create logical device [%u]\n", code(result));
    return result;
  }
  if (debug_) printLine("Logical device created");
  vkGetDeviceQueue(device_, static_cast<std::uint32_t>(queueFamilyIndex_), 0, &queue_);

  VkCommandPoolCreateInfo poolInfo = vkInfo<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  poolInfo.queueFamilyIndex = static_cast<std::uint32_t>(queueFamilyIndex_);
  result = vkCreateCommandPool(device_, &poolInfo, nullptr, &commandPool_);
  if (result != VK_SUCCESS) {
    commandPool_ = VK_NULL_HANDLE;
    std::printf("Failed to create command pool [%u]\n", code(result));
    return result;
  }
  if (debug_) printLine("Command pool created");

  // Ten pool sizes, sampler through storage-buffer-dynamic; sets are never freed singly.
  std::vector<VkDescriptorPoolSize> sizes;
  for (std::uint32_t type = VK_DESCRIPTOR_TYPE_SAMPLER; type <= VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC; ++type)
    sizes.push_back({static_cast<VkDescriptorType>(type), 8 * descriptorPoolFactor});
  VkDescriptorPoolCreateInfo descriptorInfo = vkInfo<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
  descriptorInfo.maxSets = 8 * descriptorPoolFactor;
  descriptorInfo.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
  descriptorInfo.pPoolSizes = sizes.data();
  result = vkCreateDescriptorPool(device_, &descriptorInfo, nullptr, &descriptorPool_);
  if (result != VK_SUCCESS) {
    descriptorPool_ = VK_NULL_HANDLE;
    std::printf("Failed to create descriptor pool [%u]\n", code(result));
    return result;
  }
  if (debug_) printLine("Descriptor pool created");

  std::vector<char> cacheData;
  VkPipelineCacheCreateInfo cacheInfo = vkInfo<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
  if (pipelineCachePath_ && readFile(pipelineCachePath_->c_str(), cacheData)) {
    printLine("Vulkan pipeline cache loaded");
    cacheInfo.initialDataSize = cacheData.size();
    cacheInfo.pInitialData = cacheData.data();
  }
  result = vkCreatePipelineCache(device_, &cacheInfo, nullptr, &pipelineCache_);
  if (result != VK_SUCCESS) {
    pipelineCache_ = VK_NULL_HANDLE;
    std::printf("Failed to create pipeline cache [%u]\n", code(result));
    return result;
  }
  return VK_SUCCESS;
}

void vkHelper::storePipelineCache() {
  std::size_t size = 0;
  if (vkGetPipelineCacheData(device_, pipelineCache_, &size, nullptr) != VK_SUCCESS) return;
  std::vector<char> data(size);
  if (vkGetPipelineCacheData(device_, pipelineCache_, &size, data.data()) != VK_SUCCESS) return;
  if (writeFileAtomic(pipelineCachePath_->c_str(), data.data(), size))
    std::printf("Stored %s [%zukb]\n", pipelineCachePath_->c_str(), size / 1000);
}

void vkHelper::shutdown() {
  if (device_ != VK_NULL_HANDLE) {
    for (VkFramebuffer framebuffer : framebuffers_) vkDestroyFramebuffer(device_, framebuffer, nullptr);
    for (VkSampler sampler : samplers_) vkDestroySampler(device_, sampler, nullptr);
    for (Image& image : images_) {
      for (VkImageView view : image.views) vkDestroyImageView(device_, view, nullptr);
      vkDestroyImage(device_, image.image, nullptr);
      vkFreeMemory(device_, image.memory, nullptr);
    }
    for (Buffer& buffer : buffers_) {
      vkDestroyBuffer(device_, buffer.buffer, nullptr);
      vkFreeMemory(device_, buffer.memory, nullptr);
    }
    for (VkPipeline pipeline : pipelines_) vkDestroyPipeline(device_, pipeline, nullptr);
    for (VkPipelineLayout layout : pipelineLayouts_) vkDestroyPipelineLayout(device_, layout, nullptr);
    for (VkDescriptorSetLayout layout : descriptorSetLayouts_) vkDestroyDescriptorSetLayout(device_, layout, nullptr);
    if (descriptorPool_ != VK_NULL_HANDLE) {
      vkDestroyDescriptorPool(device_, descriptorPool_, nullptr);
      if (debug_) printLine("Vulkan descriptor pool destroyed");
    }
    if (pipelineCache_ != VK_NULL_HANDLE) {
      if (pipelineCachePath_) storePipelineCache();
      vkDestroyPipelineCache(device_, pipelineCache_, nullptr);
      if (debug_) printLine("Vulkan pipeline cache destroyed");
    }
    for (VkRenderPass renderPass : renderPasses_) vkDestroyRenderPass(device_, renderPass, nullptr);
    for (VkShaderModule module : shaderModules_) vkDestroyShaderModule(device_, module, nullptr);
    if (commandPool_ != VK_NULL_HANDLE) {
      vkDestroyCommandPool(device_, commandPool_, nullptr);
      printLine("Vulkan command pool destroyed");
    }
    vkDestroyDevice(device_, nullptr);
    printLine("Vulkan logical device destroyed");
  }
  if (instance_ != VK_NULL_HANDLE) {
    vkDestroyInstance(instance_, nullptr);
    printLine("Vulkan instance destroyed");
  }
  framebuffers_.clear();
  samplers_.clear();
  images_.clear();
  buffers_.clear();
  pipelines_.clear();
  pipelineLayouts_.clear();
  descriptorSetLayouts_.clear();
  renderPasses_.clear();
  shaderModules_.clear();
  descriptorPool_ = VK_NULL_HANDLE;
  pipelineCache_ = VK_NULL_HANDLE;
  commandPool_ = VK_NULL_HANDLE;
  queue_ = VK_NULL_HANDLE;
  device_ = VK_NULL_HANDLE;
  physicalDevice_ = VK_NULL_HANDLE;
  instance_ = VK_NULL_HANDLE;
  queueFamilyIndex_ = -1;
}

VkResult vkHelper::createCommandBuffer(VkCommandBuffer& outCommandBuffer, VkCommandBufferLevel level) {
  outCommandBuffer = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE || commandPool_ == VK_NULL_HANDLE) return kNotAvailable;
  VkCommandBufferAllocateInfo info = vkInfo<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  info.commandPool = commandPool_;
  info.level = level;
  info.commandBufferCount = 1;
  const VkResult result = vkAllocateCommandBuffers(device_, &info, &outCommandBuffer);
  if (result != VK_SUCCESS) {
    outCommandBuffer = VK_NULL_HANDLE;
    std::printf("Failed to allocate command buffers [%u]\n", code(result));
  }
  return result;
}

void vkHelper::destroyCommandBuffer(VkCommandBuffer commandBuffer) {
  if (device_ != VK_NULL_HANDLE && commandBuffer != VK_NULL_HANDLE)
    vkFreeCommandBuffers(device_, commandPool_, 1, &commandBuffer);
}

VkResult vkHelper::beginCommandBuffer(VkCommandBuffer commandBuffer, VkCommandBufferUsageFlags flags) {
  VkCommandBufferBeginInfo info = vkInfo<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  info.flags = flags;
  const VkResult result = vkBeginCommandBuffer(commandBuffer, &info);
  if (result != VK_SUCCESS) std::printf("Failed to start recording command buffers [%u]\n", code(result));
  return result;
}

VkResult vkHelper::endCommandBuffer(VkCommandBuffer commandBuffer) {
  const VkResult result = vkEndCommandBuffer(commandBuffer);
  if (result != VK_SUCCESS) std::printf("Failed to end recording command buffers [%u]\n", code(result));
  return result;
}

VkResult vkHelper::executeCommandBuffer(VkCommandBuffer commandBuffer) {
  return executeCommandBuffers({commandBuffer});
}

VkResult vkHelper::executeCommandBuffers(const std::vector<VkCommandBuffer>& commandBuffers) {
  if (device_ == VK_NULL_HANDLE || queue_ == VK_NULL_HANDLE) return kNotAvailable;
  VkFenceCreateInfo fenceInfo = vkInfo<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  VkFence fence = VK_NULL_HANDLE;
  VkResult result = vkCreateFence(device_, &fenceInfo, nullptr, &fence);
  if (result != VK_SUCCESS) {
    std::printf("Failed to end create fence [%u]\n", code(result));
    return result;
  }
  VkSubmitInfo submit = vkInfo<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
  submit.commandBufferCount = static_cast<std::uint32_t>(commandBuffers.size());
  submit.pCommandBuffers = commandBuffers.data();
  result = vkQueueSubmit(queue_, 1, &submit, fence);
  if (result == VK_ERROR_DEVICE_LOST) {
    printLine("Failed to submit queue [VK_ERROR_DEVICE_LOST]. Prefiltering likely exceeded the TDRDelay. Consider "
              "reducing the quality of sample, outputResolution, or mipLevels.");
  } else if (result != VK_SUCCESS) {
    std::printf("Failed to submit queue [%d].\n", static_cast<int>(result));
  } else {
    if (debug_) std::printf("Executing %u command buffers\n", static_cast<unsigned>(commandBuffers.size()));
    const VkResult waited = vkWaitForFences(device_, 1, &fence, VK_TRUE, UINT64_MAX);
    if (waited != VK_SUCCESS) std::printf("Failed to wait for fence [%u]\n", code(waited));
    result = vkQueueWaitIdle(queue_);
    if (result != VK_SUCCESS) std::printf("Failed to wait for queue [%u]\n", code(result));
  }
  vkDestroyFence(device_, fence, nullptr);
  return result;
}

VkResult vkHelper::loadShaderModule(VkShaderModule& outModule, const std::uint32_t* words, std::size_t byteSize) {
  outModule = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  if (byteSize % 4 != 0) {
    printLine("Invalid SPIR-V blob size");
    return kNotAvailable;
  }
  VkShaderModuleCreateInfo info = vkInfo<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  info.codeSize = byteSize;
  info.pCode = words;
  const VkResult result = vkCreateShaderModule(device_, &info, nullptr, &outModule);
  if (result != VK_SUCCESS) {
    outModule = VK_NULL_HANDLE;
    std::printf("Failed to create shader module [%u]\n", code(result));
    return result;
  }
  shaderModules_.push_back(outModule);
  return result;
}

VkResult vkHelper::createDecriptorSetLayout(VkDescriptorSetLayout& outLayout, const VkDescriptorSetLayoutCreateInfo& info) {
  outLayout = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  const VkResult result = vkCreateDescriptorSetLayout(device_, &info, nullptr, &outLayout);
  if (result != VK_SUCCESS) {
    outLayout = VK_NULL_HANDLE;
    std::printf("Failed to create descriptor set layout [%u]\n", code(result));
    return result;
  }
  descriptorSetLayouts_.push_back(outLayout);
  return result;
}

VkResult vkHelper::allocateDescriptorSet(VkDescriptorSet& outSet, VkDescriptorSetLayout layout) {
  outSet = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE || descriptorPool_ == VK_NULL_HANDLE) return kNotAvailable;
  VkDescriptorSetAllocateInfo info = vkInfo<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
  info.descriptorPool = descriptorPool_;
  info.descriptorSetCount = 1;
  info.pSetLayouts = &layout;
  const VkResult result = vkAllocateDescriptorSets(device_, &info, &outSet);
  if (result != VK_SUCCESS) {
    outSet = VK_NULL_HANDLE;
    std::printf("Failed to allocate descriptor set [%u]\n", code(result));
  }
  return result;
}

void vkHelper::bindDescriptorSet(VkCommandBuffer commandBuffer, VkPipelineLayout pipelineLayout, VkDescriptorSet set,
                                 VkPipelineBindPoint bindPoint, std::uint32_t firstSet,
                                 const std::vector<std::uint32_t>& dynamicOffsets) const {
  vkCmdBindDescriptorSets(commandBuffer, bindPoint, pipelineLayout, firstSet, 1, &set,
                          static_cast<std::uint32_t>(dynamicOffsets.size()), dynamicOffsets.data());
}

void vkHelper::updateDescriptorSets(const std::vector<VkWriteDescriptorSet>& writes,
                                    const std::vector<VkCopyDescriptorSet>& copies) const {
  if (device_ == VK_NULL_HANDLE) return;
  vkUpdateDescriptorSets(device_, static_cast<std::uint32_t>(writes.size()), writes.data(),
                         static_cast<std::uint32_t>(copies.size()), copies.data());
}

VkResult vkHelper::createPipelineLayout(VkPipelineLayout& outLayout, VkDescriptorSetLayout setLayout,
                                        const std::vector<VkPushConstantRange>& pushConstantRanges) {
  outLayout = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  VkPipelineLayoutCreateInfo info = vkInfo<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  info.setLayoutCount = 1;
  info.pSetLayouts = &setLayout;
  info.pushConstantRangeCount = static_cast<std::uint32_t>(pushConstantRanges.size());
  info.pPushConstantRanges = pushConstantRanges.data();
  const VkResult result = vkCreatePipelineLayout(device_, &info, nullptr, &outLayout);
  if (result != VK_SUCCESS) {
    outLayout = VK_NULL_HANDLE;
    std::printf("Failed to create pipeline layout [%u]\n", code(result));
    return result;
  }
  pipelineLayouts_.push_back(outLayout);
  return result;
}

VkResult vkHelper::createPipeline(VkPipeline& outPipeline, const VkGraphicsPipelineCreateInfo& info) {
  outPipeline = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  const VkResult result = vkCreateGraphicsPipelines(device_, pipelineCache_, 1, &info, nullptr, &outPipeline);
  if (result != VK_SUCCESS) {
    outPipeline = VK_NULL_HANDLE;
    std::printf("Failed to create pipeline [%u]\n", code(result));
    return result;
  }
  pipelines_.push_back(outPipeline);
  return result;
}

VkResult vkHelper::createRenderPass(VkRenderPass& outRenderPass, const VkRenderPassCreateInfo& info) {
  outRenderPass = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  const VkResult result = vkCreateRenderPass(device_, &info, nullptr, &outRenderPass);
  if (result != VK_SUCCESS) {
    outRenderPass = VK_NULL_HANDLE;
    std::printf("Failed to create renderapass [%u]\n", code(result));
    return result;
  }
  renderPasses_.push_back(outRenderPass);
  return result;
}

VkResult vkHelper::allocateAndBind(VkMemoryRequirements requirements, VkMemoryPropertyFlags flags,
                                   VkDeviceMemory& outMemory, const char* allocateMessage) {
  const std::optional<std::uint32_t> type =
      physicalDevice_ == VK_NULL_HANDLE ? std::nullopt
                                        : findMemoryTypeIndex(memoryProperties_, requirements.memoryTypeBits, flags);
  if (!type) {
    std::printf("Unsupported memory requirements [%u]\n", 0u);
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  }
  VkMemoryAllocateInfo info = vkInfo<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  info.allocationSize = requirements.size;
  info.memoryTypeIndex = *type;
  const VkResult result = vkAllocateMemory(device_, &info, nullptr, &outMemory);
  if (result != VK_SUCCESS) {
    outMemory = VK_NULL_HANDLE;
    std::printf(allocateMessage, code(result));
  }
  return result;
}

VkResult vkHelper::createBufferAndAllocate(VkBuffer& outBuffer, VkDeviceSize size, VkBufferUsageFlags usage,
                                           VkMemoryPropertyFlags memoryFlags, VkSharingMode sharingMode,
                                           VkBufferCreateFlags createFlags) {
  outBuffer = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  const auto family = static_cast<std::uint32_t>(queueFamilyIndex_);
  Buffer buffer;
  buffer.info = vkInfo<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  buffer.info.flags = createFlags;
  buffer.info.size = size;
  buffer.info.usage = usage;
  buffer.info.sharingMode = sharingMode;
  // The kept record holds no pointer to the family index, which lives for this call only.
  VkBufferCreateInfo info = buffer.info;
  info.queueFamilyIndexCount = 1;
  info.pQueueFamilyIndices = &family;
  VkResult result = vkCreateBuffer(device_, &info, nullptr, &buffer.buffer);
  if (result != VK_SUCCESS) {
    std::printf("Failed to create buffer [%u]\n", code(result));
    return result;
  }
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(device_, buffer.buffer, &requirements);
  result = allocateAndBind(requirements, memoryFlags, buffer.memory, "Failed to allocate buffer [%u]\n");
  if (result == VK_SUCCESS) {
    result = vkBindBufferMemory(device_, buffer.buffer, buffer.memory, 0);
    if (result != VK_SUCCESS) std::printf("Failed to bind buffer memory [%u]\n", code(result));
  }
  // A partly made buffer stays listed, so shutdown destroys it.
  buffers_.push_back(buffer);
  if (result == VK_SUCCESS) outBuffer = buffer.buffer;
  return result;
}

vkHelper::Buffer* vkHelper::findBuffer(VkBuffer buffer) {
  auto found = std::ranges::find(buffers_, buffer, &Buffer::buffer);
  return found == buffers_.end() || buffer == VK_NULL_HANDLE ? nullptr : &*found;
}

void vkHelper::destroyBuffer(VkBuffer buffer) {
  auto found = std::ranges::find(buffers_, buffer, &Buffer::buffer);
  if (found == buffers_.end() || buffer == VK_NULL_HANDLE) return;
  vkDestroyBuffer(device_, found->buffer, nullptr);
  vkFreeMemory(device_, found->memory, nullptr);
  buffers_.erase(found);
}

VkResult vkHelper::writeBufferData(VkBuffer buffer, const void* data, std::size_t size) {
  Buffer* found = findBuffer(buffer);
  if (!found) {
    printLine("Not a valid buffer");
    return kNotAvailable;
  }
  void* mapped = nullptr;
  const VkResult result = vkMapMemory(device_, found->memory, 0, size, 0, &mapped);
  if (result != VK_SUCCESS) {
    std::printf("Failed to map buffer memory [%u]\n", code(result));
    return result;
  }
  std::memcpy(mapped, data, size);
  vkUnmapMemory(device_, found->memory);
  return VK_SUCCESS;
}

VkResult vkHelper::readBufferData(VkBuffer buffer, void* data, std::size_t size, std::size_t offset) {
  Buffer* found = findBuffer(buffer);
  if (!found) {
    printLine("Not a valid buffer");
    return kNotAvailable;
  }
  void* mapped = nullptr;
  const VkResult result = vkMapMemory(device_, found->memory, offset, size, 0, &mapped);
  if (result != VK_SUCCESS) {
    std::printf("Failed to map buffer memory [%u]\n", code(result));
    return result;
  }
  std::memcpy(data, mapped, size);
  vkUnmapMemory(device_, found->memory);
  return VK_SUCCESS;
}

VkResult vkHelper::createImage2DAndAllocate(VkImage& outImage, std::uint32_t width, std::uint32_t height,
                                            VkFormat format, VkImageUsageFlags usage, std::uint32_t mipLevels,
                                            std::uint32_t arrayLayers, VkImageTiling tiling,
                                            VkMemoryPropertyFlags memoryFlags, VkSharingMode sharingMode,
                                            VkImageCreateFlags createFlags) {
  outImage = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  Image image;
  image.info = vkInfo<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
  image.info.flags = createFlags;
  image.info.imageType = VK_IMAGE_TYPE_2D;
  image.info.format = format;
  image.info.extent = {width, height, 1};
  image.info.mipLevels = mipLevels;
  image.info.arrayLayers = arrayLayers;
  image.info.samples = VK_SAMPLE_COUNT_1_BIT;
  image.info.tiling = tiling;
  image.info.usage = usage;
  image.info.sharingMode = sharingMode;
  image.info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkResult result = vkCreateImage(device_, &image.info, nullptr, &image.image);
  if (result != VK_SUCCESS) {
    std::printf("Failed to create image [%u]\n", code(result));
    return result;
  }
  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(device_, image.image, &requirements);
  result = allocateAndBind(requirements, memoryFlags, image.memory, "Failed to allocate image [%u]\n");
  if (result == VK_SUCCESS) {
    result = vkBindImageMemory(device_, image.image, image.memory, 0);
    if (result != VK_SUCCESS) std::printf("Failed to bind image memory [%u]\n", code(result));
  }
  images_.push_back(image);
  if (result == VK_SUCCESS) outImage = image.image;
  return result;
}

vkHelper::Image* vkHelper::findImage(VkImage image) {
  auto found = std::ranges::find(images_, image, &Image::image);
  return found == images_.end() || image == VK_NULL_HANDLE ? nullptr : &*found;
}

const vkHelper::Image* vkHelper::findImage(VkImage image) const {
  return const_cast<vkHelper*>(this)->findImage(image);
}

const VkImageCreateInfo* vkHelper::getCreateInfo(VkImage image) const {
  const Image* found = findImage(image);
  return found ? &found->info : nullptr;
}

VkResult vkHelper::createImageView(VkImageView& outView, VkImage image, const VkImageSubresourceRange& range,
                                   VkFormat format, VkImageViewType viewType, VkComponentMapping components) {
  outView = VK_NULL_HANDLE;
  Image* found = findImage(image);
  if (device_ == VK_NULL_HANDLE || !found) return kNotAvailable;
  VkImageViewCreateInfo info = vkInfo<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
  info.image = image;
  info.viewType = viewType;
  info.format = format == VK_FORMAT_UNDEFINED ? found->info.format : format;
  info.components = components;
  info.subresourceRange = range;
  const VkResult result = vkCreateImageView(device_, &info, nullptr, &outView);
  if (result != VK_SUCCESS) {
    outView = VK_NULL_HANDLE;
    std::printf("Failed to create image view [%u]\n", code(result));
    return result;
  }
  found->views.push_back(outView);
  return result;
}

void vkHelper::copyBufferToBasicImage2D(VkCommandBuffer commandBuffer, VkBuffer buffer, VkImage image) const {
  const Image* found = findImage(image);
  if (!found) return;
  VkBufferImageCopy region{};
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, found->info.arrayLayers};
  region.imageExtent = found->info.extent;
  vkCmdCopyBufferToImage(commandBuffer, buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

void vkHelper::copyImage2DToBuffer(VkCommandBuffer commandBuffer, VkImage image, VkBuffer buffer,
                                   const VkBufferImageCopy& region) const {
  vkCmdCopyImageToBuffer(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &region);
}

void vkHelper::imageBarrier(VkCommandBuffer commandBuffer, VkImage image, VkImageLayout oldLayout,
                            VkImageLayout newLayout, VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                            VkPipelineStageFlags dstStage, VkAccessFlags dstAccess,
                            const VkImageSubresourceRange& range) const {
  VkImageMemoryBarrier barrier = vkInfo<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
  barrier.srcAccessMask = srcAccess;
  barrier.dstAccessMask = dstAccess;
  barrier.oldLayout = oldLayout;
  barrier.newLayout = newLayout;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = range;
  vkCmdPipelineBarrier(commandBuffer, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

void vkHelper::transitionImageToTransferWrite(VkCommandBuffer commandBuffer, VkImage image,
                                              VkImageLayout oldLayout) const {
  imageBarrier(commandBuffer, image, oldLayout, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
               VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
               {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1});
}

void vkHelper::transitionImageToShaderRead(VkCommandBuffer commandBuffer, VkImage image, VkImageLayout oldLayout) const {
  imageBarrier(commandBuffer, image, oldLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
               VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
               VK_ACCESS_SHADER_READ_BIT, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1});
}

VkResult vkHelper::createFramebuffer(VkFramebuffer& outFramebuffer, VkRenderPass renderPass, std::uint32_t width,
                                     std::uint32_t height, const std::vector<VkImageView>& views, std::uint32_t layers) {
  outFramebuffer = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  VkFramebufferCreateInfo info = vkInfo<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
  info.renderPass = renderPass;
  info.attachmentCount = static_cast<std::uint32_t>(views.size());
  info.pAttachments = views.data();
  info.width = width;
  info.height = height;
  info.layers = layers;
  const VkResult result = vkCreateFramebuffer(device_, &info, nullptr, &outFramebuffer);
  if (result != VK_SUCCESS) {
    outFramebuffer = VK_NULL_HANDLE;
    std::printf("Failed to create framebuffer [%u]\n", code(result));
    return result;
  }
  framebuffers_.push_back(outFramebuffer);
  return result;
}

void vkHelper::beginRenderPass(VkCommandBuffer commandBuffer, VkRenderPass renderPass, VkFramebuffer framebuffer,
                               const VkRect2D& area, const std::vector<VkClearValue>& clearValues,
                               VkSubpassContents contents) const {
  VkRenderPassBeginInfo info = vkInfo<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
  info.renderPass = renderPass;
  info.framebuffer = framebuffer;
  info.renderArea = area;
  info.clearValueCount = static_cast<std::uint32_t>(clearValues.size());
  info.pClearValues = clearValues.data();
  vkCmdBeginRenderPass(commandBuffer, &info, contents);
}

void vkHelper::fillSamplerCreateInfo(VkSamplerCreateInfo& info) {
  info.magFilter = VK_FILTER_LINEAR;
  info.minFilter = VK_FILTER_LINEAR;
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  info.addressModeU = VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
  info.addressModeV = VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
  info.addressModeW = VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
  info.mipLodBias = 0.0f;
  info.anisotropyEnable = VK_FALSE;
  info.maxAnisotropy = 1.0f;
  info.compareEnable = VK_FALSE;
  info.compareOp = VK_COMPARE_OP_ALWAYS;
  info.minLod = 0.0f;
  info.maxLod = 1.0f;
  info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
}

VkResult vkHelper::createSampler(VkSampler& outSampler, VkSamplerCreateInfo info) {
  outSampler = VK_NULL_HANDLE;
  if (device_ == VK_NULL_HANDLE) return kNotAvailable;
  info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  info.pNext = nullptr;
  info.flags = 0;
  info.unnormalizedCoordinates = VK_FALSE;
  const VkResult result = vkCreateSampler(device_, &info, nullptr, &outSampler);
  if (result != VK_SUCCESS) {
    outSampler = VK_NULL_HANDLE;
    std::printf("Failed to create sampler [%u]\n", code(result));
    return result;
  }
  samplers_.push_back(outSampler);
  return result;
}

}  // namespace IBLLib
