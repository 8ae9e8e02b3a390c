#pragma once

// The world state a caller hands to the viewer, applied once the first scene exists.

#include <optional>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"

namespace tarven_viewer::viewer::sync_data {

struct ManagedViewerSyncData {
  /// Copied world states in world order; from Python at most one.
  std::optional<std::vector<tarvensim_core::data::InstanceState>> world_states;
};

}  // namespace tarven_viewer::viewer::sync_data
