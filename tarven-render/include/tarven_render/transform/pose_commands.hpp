#pragma once

// Link and camera poses of a frame onto the visuals of the spawned scenes. Scenes are
// visited in spawn order and each takes the next block of the list, one pose per
// visual; a scene whose block is incomplete, and every scene after it, keeps its
// poses, and poses past the last scene are ignored.

#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/transform/pose_record.hpp"

namespace tarven_render::transform {

/// Profiler scope of the link-pose update.
inline constexpr const char* kUpdateTransformsScope = "render_update_transforms";

class UpdateLinkPoses final : public command::SyncCommand {
public:
  explicit UpdateLinkPoses(std::vector<PoseRecord> link_poses) : link_poses(std::move(link_poses)) {}
  /// Translation and rotation of each link visual (scale untouched), timed by the
  /// profiler scope "render_update_transforms".
  void apply(app_framework::ecs::World& world) && override;

  std::vector<PoseRecord> link_poses;
};

class SyncSceneCameraPoseToVisual final : public command::SyncCommand {
public:
  explicit SyncSceneCameraPoseToVisual(std::vector<PoseRecord> camera_poses) : camera_poses(std::move(camera_poses)) {}
  /// Translation and rotation of each camera visual; one without a transform is
  /// skipped with the warning "Camera entity {} not found".
  void apply(app_framework::ecs::World& world) && override;

  std::vector<PoseRecord> camera_poses;
};

}  // namespace tarven_render::transform
