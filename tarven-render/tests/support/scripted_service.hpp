#pragma once

// Render services scripted by a test, run by the client in place of the real one. The
// usual script serves requests like the real service's frame loop, one per frame, and
// reports each frame's commands to the test before applying them to its own world.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "support/recorded_commands.hpp"
#include "tarven_render/asset/asset_commands.hpp"
#include "tarven_render/camera/camera_commands.hpp"
#include "tarven_render/capture/capture_sync.hpp"
#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/command/tracked.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/transform/geom_visual_scales.hpp"
#include "tarven_render/transform/pose_commands.hpp"
#include "tarven_render/transform/update_lidar_points.hpp"
#include "tarven_render/widget/camera_vp/camera_viewport.hpp"
#include "tarven_render/widget/image_widget/image_widget.hpp"
#include "tarven_render/widget/remove_widget.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "tarvenapp/lidar_point_cloud/render_lidar_points.hpp"

namespace tarven_render::testing {

/// A short name for a command of a frame: "options" for the tracked app options,
/// "gizmo setting" and "gizmos" for the gizmo sync's, the transform sync's "link poses",
/// "camera poses", "geom scales", "lidar clear" and "lidar set", "system camera pose" for
/// that camera command, "captures", "images", "viewport", "image widget" and "remove
/// widget" for widget creations and removals, a labelled command's label, "?" otherwise.
inline std::string describe(const command::SyncCommand& command) {
  if (dynamic_cast<const command::TrackedSyncCmd<options::AppOptions>*>(&command)) return "options";
  if (dynamic_cast<const gizmos::GizmosSettingsCommand*>(&command)) return "gizmo setting";
  if (dynamic_cast<const gizmos::GizmosCommands*>(&command)) return "gizmos";
  if (dynamic_cast<const transform::UpdateLinkPoses*>(&command)) return "link poses";
  if (dynamic_cast<const transform::SyncSceneCameraPoseToVisual*>(&command)) return "camera poses";
  if (dynamic_cast<const transform::UpdateGeomVisualScales*>(&command)) return "geom scales";
  if (const auto* lidar = dynamic_cast<const transform::UpdateLidarPoints*>(&command))
    return std::holds_alternative<transform::LidarPointsSync::Set>(lidar->lidar_points.value) ? "lidar set"
                                                                                                : "lidar clear";
  if (dynamic_cast<const camera::ChangeSystemCameraPose*>(&command)) return "system camera pose";
  if (dynamic_cast<const capture::SyncCaptures*>(&command)) return "captures";
  if (dynamic_cast<const asset::AssetCommands*>(&command)) return "images";
  if (dynamic_cast<const widget::camera_vp::CreateCameraViewport*>(&command)) return "viewport";
  if (dynamic_cast<const widget::image_widget::CreateImageWidget*>(&command)) return "image widget";
  if (dynamic_cast<const widget::RemoveWidget*>(&command)) return "remove widget";
  if (const auto* labelled = dynamic_cast<const Labelled*>(&command)) return labelled->label();
  return "?";
}

/// Serves requests until `Exit` or until the client is gone: reports the description of
/// each frame on `frames`, then applies it to the service's world.
inline void serve(client::ServiceChannels& channels, const tarven_utils::channel::Sender<std::vector<std::string>>& frames) {
  app_framework::ecs::World world;
  world.init_resource<tarvenapp::lidar_point_cloud::RenderLidarPoints>();
  while (auto request = channels.requests.recv()) {
    if (std::holds_alternative<client::ClientRequest::Exit>(request->value)) return;
    auto& sync = std::get<client::ClientRequest::Sync>(request->value);
    std::vector<std::string> seen;
    for (const auto& command : sync.frame.commands) seen.push_back(describe(*command));
    (void)frames.send(std::move(seen));
    std::move(sync.frame).apply(world);
  }
}

}  // namespace tarven_render::testing
