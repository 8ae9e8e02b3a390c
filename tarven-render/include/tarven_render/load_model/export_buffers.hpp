#pragma once

#include <optional>
#include <vector>

#include "gpu_ext/extension.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::load_model {

/// Client state: the batch renderer's exported buffers, once the service sent them.
struct ExportBuffers {
  std::optional<std::vector<gpu_ext::ExportBuffer>> buffers;
};

}  // namespace tarven_render::load_model

TARVEN_TYPE_NAME(tarven_render::load_model::ExportBuffers, "tarven_render::load_model::ExportBuffers");
