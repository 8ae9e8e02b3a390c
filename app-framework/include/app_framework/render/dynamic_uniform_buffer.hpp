#pragma once

// Many values of one uniform block in one buffer, each at an offset aligned as its
// caller asks but never below the device's minimum uniform-offset alignment, bound
// through a dynamic offset. Filled each frame: `clear`, `push` values (their offsets),
// then `write_buffer`, which grows the buffer when needed.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app_framework/render/buffer.hpp"

namespace app_framework::render {

class DynamicUniformBuffer {
public:
  DynamicUniformBuffer(RenderDevice& device, std::string label, std::uint64_t alignment = 0);

  std::uint64_t alignment() const { return alignment_; }
  void clear() { bytes_.clear(); }
  /// Appends `value` and returns its offset.
  template <class T>
  std::uint32_t push(const T& value) {
    const std::uint64_t offset = (bytes_.size() + alignment_ - 1) / alignment_ * alignment_;
    bytes_.resize(offset + sizeof(T));
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    return static_cast<std::uint32_t>(offset);
  }
  /// Uploads what was pushed; true when the buffer was remade (bind groups over it must be too).
  bool write_buffer(RenderDevice& device);
  const std::shared_ptr<Buffer>& buffer() const { return buffer_; }

private:
  std::string label_;
  std::uint64_t alignment_;
  std::vector<std::byte> bytes_;
  std::shared_ptr<Buffer> buffer_;
};

}  // namespace app_framework::render
