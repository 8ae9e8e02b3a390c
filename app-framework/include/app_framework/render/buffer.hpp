#pragma once

// A GPU buffer with its own memory allocation. Buffers that the host maps (MapRead,
// MapWrite) live in host-visible coherent memory and stay mapped; the others prefer
// device-local memory. Exportable buffers (create_exportable) live in memory another
// Vulkan device or API can import through an opaque POSIX file descriptor.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <vulkan/vulkan.h>

#include "app_framework/render/resource_state.hpp"

namespace app_framework::render {

class RenderDevice;

struct BufferUsage {
  static constexpr std::uint32_t MapRead = 1u << 0;
  static constexpr std::uint32_t MapWrite = 1u << 1;
  static constexpr std::uint32_t CopySrc = 1u << 2;
  static constexpr std::uint32_t CopyDst = 1u << 3;
  static constexpr std::uint32_t Index = 1u << 4;
  static constexpr std::uint32_t Vertex = 1u << 5;
  static constexpr std::uint32_t Uniform = 1u << 6;
  static constexpr std::uint32_t Storage = 1u << 7;
  static constexpr std::uint32_t Indirect = 1u << 8;
};

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  std::uint32_t usage = 0;  ///< BufferUsage bits
};

/// Why an exportable buffer or its descriptor could not be made.
struct BufferExportError {
  enum class Stage {
    Unsupported,   ///< the device was made without VK_KHR_external_memory_fd
    CreateBuffer,  ///< vkCreateBuffer
    NoMemoryType,  ///< no device-local memory type fits the buffer
    Allocate,      ///< vkAllocateMemory with export information
    Bind,          ///< vkBindBufferMemory
    GetFd,         ///< vkGetMemoryFdKHR
  };
  Stage stage;
  VkResult result = VK_SUCCESS;
  std::string message() const;
  /// The Vulkan result's name ("VK_ERROR_OUT_OF_DEVICE_MEMORY").
  std::string_view result_text() const;
};

class Buffer {
public:
  /// Faults on a zero size or no usage.
  static std::shared_ptr<Buffer> create(RenderDevice& device, const BufferDescriptor& descriptor);
  /// A device-local buffer whose memory (of the first device-local type, in index order,
  /// that the buffer allows) is allocated exportable as an opaque file descriptor. It is
  /// used like any other buffer: the encoder places its barriers. Never host-mapped, so
  /// MapRead and MapWrite fault like a zero size or no usage.
  static std::expected<std::shared_ptr<Buffer>, BufferExportError> create_exportable(
      RenderDevice& device, const BufferDescriptor& descriptor);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  VkBuffer handle() const { return buffer_; }
  std::uint64_t size() const { return size_; }
  std::uint32_t usage() const { return usage_; }
  const std::string& label() const { return label_; }
  /// The host view of a MapRead or MapWrite buffer (empty otherwise). Read it only after
  /// the GPU work that wrote it has finished.
  std::span<std::byte> mapped() const { return mapped_; }

  bool exportable() const { return exportable_; }
  /// The size of the buffer's memory allocation (at least size()), which an importer names.
  std::uint64_t memory_size() const { return memory_size_; }
  /// A new descriptor of an exportable buffer's memory, owned by the caller and closed on
  /// exec (FD_CLOEXEC). Every call makes another descriptor. Faults on a buffer made by
  /// `create`.
  std::expected<int, BufferExportError> export_memory_fd() const;

  /// Tracked by CommandEncoder in recording order.
  ResourceState state;

private:
  Buffer() = default;
  std::shared_ptr<RenderDevice> device_;
  VkBuffer buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  std::uint64_t size_ = 0;
  std::uint64_t memory_size_ = 0;
  std::uint32_t usage_ = 0;
  bool exportable_ = false;
  std::string label_;
  std::span<std::byte> mapped_;
};

}  // namespace app_framework::render
