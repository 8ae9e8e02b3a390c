#pragma once

// The component of every cloud entity: which world's which sensor it shows.

#include <cstdint>

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::lidar_point_cloud {

struct LidarCloudKey {
  std::uint64_t world_index = 0;
  std::uint64_t sensor_index = 0;

  bool operator==(const LidarCloudKey&) const = default;
};

}  // namespace tarvenapp::lidar_point_cloud

TARVEN_TYPE_NAME(tarvenapp::lidar_point_cloud::LidarCloudKey, "tarvenapp::lidar_point_cloud::LidarCloudKey");
