#pragma once

#include <expected>
#include <string>
#include <vector>

#include "gpu_ext/extension.hpp"

namespace tarven_render::client {

/// What the batch renderer's build gave, sent once by the service: the exported buffers,
/// or the text of the failure that left batch rendering off.
struct InitMessage {
  std::expected<std::vector<gpu_ext::ExportBuffer>, std::string> buffers;
};

}  // namespace tarven_render::client
