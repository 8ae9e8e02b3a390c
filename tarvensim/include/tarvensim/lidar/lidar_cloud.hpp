#pragma once

// The clouds of the lidar sensors of one world, as the producers hand them to whatever
// draws them (this process's viewer, or a render service): one record per sensor that
// reports hit points, its points in world coordinates, and the model's drawing overrides.

#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace tarvensim::lidar {

struct LidarPoint {
  /// World coordinates.
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  float distance = 0.0f;
  /// False for a beam without a hit, recorded at its cut-off distance.
  bool hit = false;

  bool operator==(const LidarPoint&) const = default;
};

struct LidarCloud {
  /// The link the cloud entity hangs under; none: the world root.
  std::optional<std::uint64_t> link;
  std::vector<LidarPoint> points;
  /// The sensor's index in the ray-cast batch; names the cloud from frame to frame.
  std::uint64_t sensor_index = 0;
  /// The cloud entity's local transform (identity and zero: the points are in world
  /// coordinates).
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  /// The sensor's cut-off distance.
  float max_distance = 0.0f;

  bool operator==(const LidarCloud& other) const {
    return link == other.link && points == other.points && sensor_index == other.sensor_index &&
           rotation.coeffs() == other.rotation.coeffs() && translation == other.translation &&
           max_distance == other.max_distance;
  }
};

/// The model's own point size and colour distance, which replace the viewer's settings.
struct LidarVisualOverrides {
  std::optional<float> point_size;
  std::optional<float> max_color_distance;

  bool operator==(const LidarVisualOverrides&) const = default;
};

}  // namespace tarvensim::lidar
