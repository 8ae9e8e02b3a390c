#pragma once

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/transform/pending_sync_data.hpp"

namespace tarven_render::transform {

/// Clears the lidar clouds on show, or replaces them with the clouds of the client's
/// first world and the model's overrides.
class UpdateLidarPoints final : public command::SyncCommand {
public:
  explicit UpdateLidarPoints(LidarPointsSync lidar_points) : lidar_points(std::move(lidar_points)) {}
  /// Faults with "lidar point update system params should be valid" without the
  /// shell's RenderLidarPoints.
  void apply(app_framework::ecs::World& world) && override;

  LidarPointsSync lidar_points;
};

}  // namespace tarven_render::transform
