#pragma once

#include <vector>

#include "gpu_ext/extension.hpp"

namespace tarven_render::client {

/// The batch renderer's exported buffers, sent once by the service.
struct InitMessage {
  std::vector<gpu_ext::ExportBuffer> buffers;
};

}  // namespace tarven_render::client
