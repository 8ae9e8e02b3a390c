#pragma once

// Per-frame uniform data sub-allocated from one persistently mapped, host-visible
// uniform buffer used as a ring. The host writes straight into an allocation; the
// allocations made until `end_frame(serial)` are reused once the submission `serial`
// (the one that reads them) has finished. A full ring moves to a new buffer twice as
// large; the old one lives on while bind groups and commands hold it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "app_framework/render/buffer.hpp"

namespace app_framework::render {

/// The largest minimum offset alignment of the binding kinds in `usage` (BufferUsage
/// Uniform and Storage bits).
std::uint64_t offset_alignment(const RenderDevice& device, std::uint32_t usage);

class UniformRing {
public:
  /// `usage`: how its allocations are bound (BufferUsage::Uniform, and Storage for data
  /// read as a storage array); host writes are always allowed.
  UniformRing(RenderDevice& device, std::string label, std::uint64_t capacity,
              std::uint32_t usage = BufferUsage::Uniform);

  struct Allocation {
    std::shared_ptr<Buffer> buffer;
    std::uint64_t offset = 0;
    std::span<std::byte> bytes;
  };
  /// `size` bytes at an offset aligned to `alignment` and to the device's minimum offset
  /// alignment of each binding kind of its usage.
  Allocation allocate(std::uint64_t size, std::uint64_t alignment = 0);
  /// Closes the frame: what it allocated is free again once `serial` has finished.
  void end_frame(std::uint64_t serial);

  const std::shared_ptr<Buffer>& buffer() const { return buffer_; }
  std::uint64_t capacity() const { return buffer_->size(); }

private:
  void retire_finished();
  std::shared_ptr<Buffer> make_buffer(std::uint64_t capacity) const;

  std::shared_ptr<RenderDevice> device_;
  std::string label_;
  std::uint32_t usage_;
  std::shared_ptr<Buffer> buffer_;
  std::uint64_t head_ = 0;  // next free byte
  std::uint64_t tail_ = 0;  // oldest byte still in use
  bool open_frame_used_ = false;
  struct Frame {
    std::uint64_t end;
    std::uint64_t serial;
  };
  std::deque<Frame> frames_;  // closed frames still in use, oldest first
};

}  // namespace app_framework::render
