#pragma once

// Export data as the batch renderer leaves it in the service world: one 2 × 2 RGB
// buffer of 48 bytes, its handle owning no descriptor.

#include <memory>

#include "gpu_ext/extension.hpp"

namespace tarven_render::test {

inline gpu_ext::ExportData one_export_buffer() {
  gpu_ext::ExportData data;
  data.buffers.push_back({std::make_shared<gpu_ext::BufferHandle>(-1), 48, gpu_ext::Nhwc{1, 2, 2, 3},
                          gpu_ext::Platform::Linux});
  return data;
}

}  // namespace tarven_render::test
