#include "app_framework/render/buffer.hpp"

#include "app_framework/render/render_device.hpp"
#include "tarven_utils/fault.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

VkBufferUsageFlags vk_usage(std::uint32_t usage) {
  VkBufferUsageFlags flags = 0;
  if (usage & (BufferUsage::CopySrc | BufferUsage::MapWrite)) flags |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  if (usage & (BufferUsage::CopyDst | BufferUsage::MapRead)) flags |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (usage & BufferUsage::Index) flags |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (usage & BufferUsage::Vertex) flags |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (usage & BufferUsage::Uniform) flags |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (usage & BufferUsage::Storage) flags |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (usage & BufferUsage::Indirect) flags |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
  return flags;
}

}  // namespace

std::shared_ptr<Buffer> Buffer::create(RenderDevice& device, const BufferDescriptor& descriptor) {
  if (descriptor.size == 0 || descriptor.usage == 0)
    tarven_utils::fault("Buffer \"" + descriptor.label + "\" needs a size and a usage");
  std::shared_ptr<Buffer> self(new Buffer());
  self->device_ = device.shared_from_this();
  self->size_ = descriptor.size;
  self->usage_ = descriptor.usage;
  self->label_ = descriptor.label;
  VkDevice vk = device.device();

  auto info = vk_info<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = descriptor.size;
  info.usage = vk_usage(descriptor.usage);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  vk_check(vkCreateBuffer(vk, &info, nullptr, &self->buffer_), "vkCreateBuffer");

  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(vk, self->buffer_, &requirements);
  const bool host = descriptor.usage & (BufferUsage::MapRead | BufferUsage::MapWrite);
  const VkMemoryPropertyFlags required =
      host ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT : 0;
  const VkMemoryPropertyFlags preferred =
      host ? (descriptor.usage & BufferUsage::MapRead ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0)
           : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  auto allocation = vk_info<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  allocation.allocationSize = requirements.size;
  allocation.memoryTypeIndex = device.memory_type(requirements.memoryTypeBits, required, preferred);
  vk_check(vkAllocateMemory(vk, &allocation, nullptr, &self->memory_), "vkAllocateMemory");
  vk_check(vkBindBufferMemory(vk, self->buffer_, self->memory_, 0), "vkBindBufferMemory");
  if (host) {
    void* data = nullptr;
    vk_check(vkMapMemory(vk, self->memory_, 0, VK_WHOLE_SIZE, 0, &data), "vkMapMemory");
    self->mapped_ = {static_cast<std::byte*>(data), descriptor.size};
  }
  device.set_label(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(self->buffer_), descriptor.label);
  return self;
}

Buffer::~Buffer() {
  VkDevice vk = device_->device();
  vkDestroyBuffer(vk, buffer_, nullptr);
  vkFreeMemory(vk, memory_, nullptr);
}

}  // namespace app_framework::render
