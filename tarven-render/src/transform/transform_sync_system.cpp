/*
 * Turns the sync data waiting in the client state into render commands, at most one each for link
 * poses, camera poses, geom sizes and lidar points. A flush that finds no data adds nothing to the
 * frame.
 */
#include "tarven_render/transform/transform_sync_system.hpp"

#include <atomic>
#include <memory>

#include "tarven_log/log.hpp"
#include "tarven_render/transform/geom_visual_scales.hpp"
#include "tarven_render/transform/pending_sync_data.hpp"
#include "tarven_render/transform/pose_commands.hpp"
#include "tarven_render/transform/update_lidar_points.hpp"

namespace tarven_render::transform {

namespace {

void warn_raw_poses_once() {
  static std::atomic<bool> warned{false};
  // exchange returns the old value, so one caller per process logs, even when several threads
  // arrive together.
  if (!warned.exchange(true)) TARVEN_LOG_WARN("tarven_render::transform", "{}", kRawPoseWarning);
}

}  // namespace

void TransformSyncSystem::flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const {
  std::optional<SyncData> data = states.require_mut<PendingSyncData>().take();
  if (!data) return;
  if (data->link_poses) {
    frame.push_back(std::make_unique<UpdateLinkPoses>(std::move(*data->link_poses)));
    // Camera poses are looked at only alongside link poses, and their command follows the one for
    // the links.
    if (data->camera_poses) {
      frame.push_back(std::make_unique<SyncSceneCameraPoseToVisual>(std::move(*data->camera_poses)));
    } else {
      warn_raw_poses_once();
    }
  }
  if (data->geom_sizes) frame.push_back(std::make_unique<UpdateGeomVisualScales>(std::move(*data->geom_sizes)));
  if (!std::holds_alternative<LidarPointsSync::NoUpdate>(data->lidar_points.value))
    frame.push_back(std::make_unique<UpdateLidarPoints>(std::move(data->lidar_points)));
}

}  // namespace tarven_render::transform
