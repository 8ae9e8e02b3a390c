#pragma once

// The owner of one exported file descriptor, shared by every copy of its ExportBuffer
// (render world, main world, the client, a Python tensor). The last release closes the
// descriptor unless a consumer took it over (mark_ownership_transferred).

#include <atomic>
#include <cstdint>
#include <memory>

namespace gpu_ext {

class BufferHandle {
public:
  explicit BufferHandle(std::intptr_t raw_handle) : raw_handle_(raw_handle) {}
  ~BufferHandle();
  BufferHandle(const BufferHandle&) = delete;
  BufferHandle& operator=(const BufferHandle&) = delete;

  std::intptr_t raw_handle() const { return raw_handle_; }
  bool ownership_transferred() const { return transferred_.load(); }
  /// The consumer imported the descriptor and closes it itself.
  void mark_ownership_transferred() { transferred_.store(true); }

private:
  std::intptr_t raw_handle_;
  std::atomic<bool> transferred_ = false;
};

/// Closes a non-negative descriptor; a failure is logged ("close failed on linux: {}").
void close_handle(std::intptr_t raw_handle);

}  // namespace gpu_ext
