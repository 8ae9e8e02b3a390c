#include "app_framework/render/dynamic_uniform_buffer.hpp"

#include <algorithm>
#include <bit>

#include "app_framework/render/render_device.hpp"
#include "app_framework/render/transfer.hpp"

namespace app_framework::render {

DynamicUniformBuffer::DynamicUniformBuffer(RenderDevice& device, std::string label, std::uint64_t alignment)
    : label_(std::move(label)),
      alignment_(std::bit_ceil(std::max<std::uint64_t>({alignment, device.limits().minUniformBufferOffsetAlignment, 1}))) {}

bool DynamicUniformBuffer::write_buffer(RenderDevice& device) {
  if (bytes_.empty()) return false;
  const bool remade = !buffer_ || buffer_->size() < bytes_.size();
  if (remade)
    buffer_ = Buffer::create(device, {label_, std::bit_ceil(bytes_.size()), BufferUsage::Uniform | BufferUsage::CopyDst | BufferUsage::CopySrc});
  render::write_buffer(device, buffer_, 0, bytes_);
  return remade;
}

}  // namespace app_framework::render
