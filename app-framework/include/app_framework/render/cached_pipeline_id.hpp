#pragma once

#include <cstddef>

namespace app_framework::render {

/// A pipeline queued in the PipelineCache.
using CachedPipelineId = std::size_t;

}  // namespace app_framework::render
