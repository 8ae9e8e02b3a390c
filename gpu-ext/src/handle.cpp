#include "gpu_ext/handle.hpp"

#include <unistd.h>

#include <cerrno>

#include "tarven_log/log.hpp"

namespace gpu_ext {

BufferHandle::~BufferHandle() {
  if (!ownership_transferred()) close_handle(raw_handle_);
}

void close_handle(std::intptr_t raw_handle) {
  if (raw_handle < 0) return;
  if (close(static_cast<int>(raw_handle)) != 0) TARVEN_LOG_ERROR("gpu_ext", "close failed on linux: {}", -errno);
}

}  // namespace gpu_ext
