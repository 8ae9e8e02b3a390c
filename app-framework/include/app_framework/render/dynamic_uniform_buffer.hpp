#pragma once

// Many values of one uniform block, each at an offset aligned as its caller asks but
// never below the device's minimum uniform-offset alignment, bound through a dynamic
// offset. Filled each frame: `clear`, `push` values (their dynamic offsets), then
// `write_buffer`, which copies them into this frame's part of a uniform ring (the part
// of the previous frame is released to the ring once everything submitted so far has
// finished). Bind `binding(size)` in a bind group made after `write_buffer`.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/uniform_ring.hpp"

namespace app_framework::render {

class DynamicUniformBuffer {
public:
  /// `usage`: BufferUsage::Uniform, or with Storage too for values read as one array
  /// through a storage binding (offsets then also meet the storage-offset alignment).
  DynamicUniformBuffer(RenderDevice& device, std::string label, std::uint64_t alignment = 0,
                       std::uint32_t usage = BufferUsage::Uniform);

  std::uint64_t alignment() const { return alignment_; }
  void clear() { bytes_.clear(); }
  /// Appends `value` and returns its dynamic offset.
  template <class T>
  std::uint32_t push(const T& value) {
    const std::uint64_t offset = (bytes_.size() + alignment_ - 1) / alignment_ * alignment_;
    bytes_.resize(offset + sizeof(T));
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    return static_cast<std::uint32_t>(offset);
  }
  /// Copies what was pushed into the ring; false when nothing was pushed.
  bool write_buffer(RenderDevice& device);
  /// This frame's values for a dynamic binding of blocks of `block_size` bytes.
  BufferBinding binding(std::uint64_t block_size) const;
  /// The buffer this frame's values are in (null before the first write).
  std::shared_ptr<Buffer> buffer() const { return written_ ? written_->buffer : nullptr; }
  /// Where this frame's values start in buffer().
  std::uint64_t base_offset() const { return written_ ? written_->offset : 0; }

private:
  std::uint64_t alignment_;
  std::vector<std::byte> bytes_;
  UniformRing ring_;
  std::optional<UniformRing::Allocation> written_;
};

}  // namespace app_framework::render
