#pragma once

// The latest lidar clouds on show (application resource), from this application's
// simulator or delivered by the render service, with the model's drawing overrides.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim/lidar/lidar_cloud.hpp"

namespace tarvenapp::lidar_point_cloud {

struct RenderLidarPoints {
  /// Replaces all four fields; the old clouds and their points are released.
  void set(std::uint64_t world_index, tarvensim::lidar::LidarVisualOverrides overrides,
           std::vector<tarvensim::lidar::LidarCloud> clouds);
  /// World 0, no overrides, no clouds (the list keeps its storage).
  void clear();

  std::vector<tarvensim::lidar::LidarCloud> clouds;
  /// Replaces `LidarPointCloudSettings::point_size_px` when present.
  std::optional<float> point_size_override;
  /// Replaces `LidarPointCloudSettings::max_color_distance` when present.
  std::optional<float> max_color_distance_override;
  /// The position in `RenderWorld::scenes` of the world whose sensors made the clouds.
  std::uint64_t world_index = 0;
};

}  // namespace tarvenapp::lidar_point_cloud

TARVEN_TYPE_NAME(tarvenapp::lidar_point_cloud::RenderLidarPoints, "tarvenapp::lidar_point_cloud::RenderLidarPoints");
