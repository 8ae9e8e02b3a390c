#include "app_framework/render/uniform_ring.hpp"

#include <algorithm>
#include <bit>
#include <optional>

#include "app_framework/render/render_device.hpp"

namespace app_framework::render {

std::uint64_t offset_alignment(const RenderDevice& device, std::uint32_t usage) {
  std::uint64_t alignment = 1;
  if (usage & BufferUsage::Uniform) alignment = std::max(alignment, device.limits().minUniformBufferOffsetAlignment);
  if (usage & BufferUsage::Storage) alignment = std::max(alignment, device.limits().minStorageBufferOffsetAlignment);
  return alignment;
}

UniformRing::UniformRing(RenderDevice& device, std::string label, std::uint64_t capacity, std::uint32_t usage)
    : device_(device.shared_from_this()), label_(std::move(label)), usage_(usage) {
  buffer_ = make_buffer(std::max<std::uint64_t>(capacity, 256));
}

std::shared_ptr<Buffer> UniformRing::make_buffer(std::uint64_t capacity) const {
  return Buffer::create(*device_, {label_, capacity, usage_ | BufferUsage::MapWrite});
}

void UniformRing::retire_finished() {
  while (!frames_.empty() && frames_.front().serial <= device_->completed_serial()) {
    tail_ = frames_.front().end;
    frames_.pop_front();
  }
  if (frames_.empty() && !open_frame_used_) head_ = tail_ = 0;
}

UniformRing::Allocation UniformRing::allocate(std::uint64_t size, std::uint64_t alignment) {
  retire_finished();
  const std::uint64_t align = std::bit_ceil(std::max<std::uint64_t>({alignment, offset_alignment(*device_, usage_), 1}));
  const auto aligned = [&](std::uint64_t offset) { return (offset + align - 1) / align * align; };
  const std::uint64_t capacity = buffer_->size();
  const bool empty = frames_.empty() && !open_frame_used_;
  // In use: [tail, head) when head ≥ tail, else [tail, capacity) ∪ [0, head).
  std::optional<std::uint64_t> offset;
  if (empty) {
    if (size <= capacity) offset = 0;
  } else if (head_ >= tail_) {
    if (aligned(head_) + size <= capacity) offset = aligned(head_);
    else if (size < tail_) offset = 0;
  } else if (aligned(head_) + size < tail_) {
    offset = aligned(head_);
  }
  if (!offset) {
    // A new, larger ring; the old buffer stays alive with whoever holds it.
    buffer_ = make_buffer(std::bit_ceil(std::max(2 * capacity, 2 * size)));
    frames_.clear();
    tail_ = 0;
    offset = 0;
  }
  head_ = *offset + size;
  open_frame_used_ = true;
  return {buffer_, *offset, buffer_->mapped().subspan(*offset, size)};
}

void UniformRing::end_frame(std::uint64_t serial) {
  if (open_frame_used_) frames_.push_back({head_, serial});
  open_frame_used_ = false;
}

}  // namespace app_framework::render
