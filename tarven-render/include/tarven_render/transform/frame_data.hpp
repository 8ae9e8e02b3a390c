#pragma once

// The three forms of a sync's data and what each stores for the transform sync.

#include <variant>
#include <vector>

#include "tarven_render/transform/pending_sync_data.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarven_render::transform {

/// Nothing to mirror: the service keeps what it shows.
struct NoFrameData {};

/// Link poses given by the caller, every link of every world, world-major.
struct RawLinkPoses {
  std::vector<PoseRecord> link_poses;
};

/// The worlds to mirror, read in place (the model and states outlive the sync);
/// `reset` sends their geometry sizes too.
struct WorldsFrame {
  const tarvensim_core::model::Model& model;
  std::vector<const tarvensim_core::data::InstanceState*> worlds;
  bool reset = false;
};

using FrameData = std::variant<NoFrameData, RawLinkPoses, WorldsFrame>;

/// What a sync with `data` stores, `lidar_point_vis` being the app option:
///  - nothing: no poses or sizes; lidar clouds left as shown when they are visible,
///    else cleared;
///  - raw poses: the poses taken over; lidar cleared;
///  - worlds: their link and camera poses, their sizes only with `reset`, and, when
///    lidar clouds are visible and there is a world, the first world's clouds with the
///    model's overrides; else lidar cleared.
SyncData sync_data_of(FrameData data, bool lidar_point_vis);

}  // namespace tarven_render::transform
