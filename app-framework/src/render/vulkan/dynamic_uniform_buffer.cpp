#include "app_framework/render/dynamic_uniform_buffer.hpp"

#include <algorithm>
#include <bit>

#include "app_framework/render/render_device.hpp"

namespace app_framework::render {

DynamicUniformBuffer::DynamicUniformBuffer(RenderDevice& device, std::string label, std::uint64_t alignment,
                                           std::uint32_t usage)
    : alignment_(std::bit_ceil(std::max<std::uint64_t>({alignment, offset_alignment(device, usage), 1}))),
      ring_(device, std::move(label), 16 * 1024, usage) {}

bool DynamicUniformBuffer::write_buffer(RenderDevice& device) {
  // Last frame's values are read by submissions made up to now.
  ring_.end_frame(device.last_serial());
  if (bytes_.empty()) return false;
  written_ = ring_.allocate(bytes_.size(), alignment_);
  std::memcpy(written_->bytes.data(), bytes_.data(), bytes_.size());
  return true;
}

BufferBinding DynamicUniformBuffer::binding(std::uint64_t block_size) const {
  return {buffer(), base_offset(), block_size};
}

}  // namespace app_framework::render
