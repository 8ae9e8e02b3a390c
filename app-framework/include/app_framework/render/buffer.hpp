#pragma once

// A GPU buffer with its own memory allocation. Buffers that the host maps (MapRead,
// MapWrite) live in host-visible coherent memory and stay mapped; the others prefer
// device-local memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

class Buffer {
public:
  /// Faults on a zero size or no usage.
  static std::shared_ptr<Buffer> create(RenderDevice& device, const BufferDescriptor& descriptor);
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

  /// Tracked by CommandEncoder in recording order.
  ResourceState state;

private:
  Buffer() = default;
  std::shared_ptr<RenderDevice> device_;
  VkBuffer buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  std::uint64_t size_ = 0;
  std::uint32_t usage_ = 0;
  std::string label_;
  std::span<std::byte> mapped_;
};

}  // namespace app_framework::render
