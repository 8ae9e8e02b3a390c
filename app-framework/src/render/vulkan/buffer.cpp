#include "app_framework/render/buffer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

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

void check_descriptor(const BufferDescriptor& descriptor) {
  if (descriptor.size == 0 || descriptor.usage == 0)
    tarven_utils::fault("Buffer \"" + descriptor.label + "\" needs a size and a usage");
}

std::string_view stage_text(BufferExportError::Stage stage) {
  switch (stage) {
    case BufferExportError::Stage::Unsupported: return "the device cannot export memory (no VK_KHR_external_memory_fd)";
    case BufferExportError::Stage::CreateBuffer: return "vkCreateBuffer failed";
    case BufferExportError::Stage::NoMemoryType: return "No suitable memory type";
    case BufferExportError::Stage::Allocate: return "vkAllocateMemory failed";
    case BufferExportError::Stage::Bind: return "vkBindBufferMemory failed";
    case BufferExportError::Stage::GetFd: return "vkGetMemoryFdKHR failed";
  }
  return "unknown stage";
}

}  // namespace

std::string BufferExportError::message() const {
  if (result == VK_SUCCESS) return std::string(stage_text(stage));
  return fmt::format("{}: {}", stage_text(stage), result_name(result));
}

std::string_view BufferExportError::result_text() const { return result_name(result); }

std::shared_ptr<Buffer> Buffer::create(RenderDevice& device, const BufferDescriptor& descriptor) {
  check_descriptor(descriptor);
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
  self->memory_size_ = requirements.size;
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

std::expected<std::shared_ptr<Buffer>, BufferExportError> Buffer::create_exportable(
    RenderDevice& device, const BufferDescriptor& descriptor) {
  check_descriptor(descriptor);
  if (descriptor.usage & (BufferUsage::MapRead | BufferUsage::MapWrite))
    tarven_utils::fault("Exportable buffer \"" + descriptor.label + "\" cannot be host-mapped");
  using Stage = BufferExportError::Stage;
  if (!device.has_external_memory_fd()) return std::unexpected(BufferExportError{Stage::Unsupported});
  VkDevice vk = device.device();

  auto external = vk_info<VkExternalMemoryBufferCreateInfo>(VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO);
  external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
  auto info = vk_info<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.pNext = &external;
  info.size = descriptor.size;
  info.usage = vk_usage(descriptor.usage);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkBuffer buffer = VK_NULL_HANDLE;
  if (const VkResult result = vkCreateBuffer(vk, &info, nullptr, &buffer); result != VK_SUCCESS)
    return std::unexpected(BufferExportError{Stage::CreateBuffer, result});

  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(vk, buffer, &requirements);
  const auto type = device.first_memory_type(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  if (!type) {
    vkDestroyBuffer(vk, buffer, nullptr);
    return std::unexpected(BufferExportError{Stage::NoMemoryType});
  }
  auto export_info = vk_info<VkExportMemoryAllocateInfo>(VK_STRUCTURE_TYPE_EXPORT_MEMORY_ALLOCATE_INFO);
  export_info.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
  auto allocation = vk_info<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  allocation.pNext = &export_info;
  allocation.allocationSize = requirements.size;
  allocation.memoryTypeIndex = *type;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  if (const VkResult result = vkAllocateMemory(vk, &allocation, nullptr, &memory); result != VK_SUCCESS) {
    vkDestroyBuffer(vk, buffer, nullptr);
    return std::unexpected(BufferExportError{Stage::Allocate, result});
  }
  if (const VkResult result = vkBindBufferMemory(vk, buffer, memory, 0); result != VK_SUCCESS) {
    vkFreeMemory(vk, memory, nullptr);
    vkDestroyBuffer(vk, buffer, nullptr);
    return std::unexpected(BufferExportError{Stage::Bind, result});
  }

  std::shared_ptr<Buffer> self(new Buffer());
  self->device_ = device.shared_from_this();
  self->buffer_ = buffer;
  self->memory_ = memory;
  self->size_ = descriptor.size;
  self->memory_size_ = requirements.size;
  self->usage_ = descriptor.usage;
  self->label_ = descriptor.label;
  self->exportable_ = true;
  device.set_label(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(buffer), descriptor.label);
  return self;
}

std::expected<int, BufferExportError> Buffer::export_memory_fd() const {
  if (!exportable_) tarven_utils::fault("Buffer \"" + label_ + "\" was not made exportable");
  VkDevice vk = device_->device();
  const auto get_fd = reinterpret_cast<PFN_vkGetMemoryFdKHR>(vkGetDeviceProcAddr(vk, "vkGetMemoryFdKHR"));
  if (!get_fd) return std::unexpected(BufferExportError{BufferExportError::Stage::Unsupported});
  auto request = vk_info<VkMemoryGetFdInfoKHR>(VK_STRUCTURE_TYPE_MEMORY_GET_FD_INFO_KHR);
  request.memory = memory_;
  request.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
  int fd = -1;
  if (const VkResult result = get_fd(vk, &request, &fd); result != VK_SUCCESS)
    return std::unexpected(BufferExportError{BufferExportError::Stage::GetFd, result});
  // Another process started from this one must not inherit the memory.
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  return fd;
}

Buffer::~Buffer() {
  VkDevice vk = device_->device();
  vkDestroyBuffer(vk, buffer_, nullptr);
  vkFreeMemory(vk, memory_, nullptr);
}

}  // namespace app_framework::render
