#pragma once

// How lidar clouds are coloured and drawn (application resource).

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::lidar_point_cloud {

struct LidarPointCloudSettings {
  /// The distance at which the colour ramp ends.
  float max_color_distance = 50.0f;
  /// The edge of each point's square, in pixels.
  float point_size_px = 3.0f;
  /// Clouds are produced and shown.
  bool enabled = true;
  /// Beams without a hit are drawn too, at their cut-off distance.
  bool show_misses = false;

  bool operator==(const LidarPointCloudSettings&) const = default;
};

}  // namespace tarvenapp::lidar_point_cloud

TARVEN_TYPE_NAME(tarvenapp::lidar_point_cloud::LidarPointCloudSettings,
                 "tarvenapp::lidar_point_cloud::LidarPointCloudSettings");
