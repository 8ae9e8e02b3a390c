#include "tarvenapp/lidar_point_cloud/fill_cloud.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "tarven_utils/float_ops.hpp"

namespace tarvenapp::lidar_point_cloud {

using tarvensim::lidar::LidarCloud;
using tarvensim::lidar::LidarPoint;

namespace {

using Rgb = std::array<float, 3>;

/// Near blue, through cyan and yellow, to red far away.
constexpr std::array<Rgb, 4> kRamp{
    {{0.0f, 0.25f, 1.0f}, {0.0f, 1.0f, 0.85f}, {1.0f, 0.95f, 0.0f}, {1.0f, 0.05f, 0.0f}}};

/// The machine epsilon of 32-bit floats: the smallest colour distance.
constexpr float kMinDistance = 1.1920929e-7f;

/// The ramp at t ∈ [0, 1]: s = 3t, k = min(⌊s⌋, 2), stop_k + (s − k)(stop_k+1 − stop_k).
Rgb ramp(float t) {
  const float s = 3.0f * t;
  const int k = std::min(tarven_utils::saturating_cast<int>(std::floor(s)), 2);
  const float f = s - static_cast<float>(k);
  const Rgb& a = kRamp[k];
  const Rgb& b = kRamp[k + 1];
  return {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
}

}  // namespace

void fill_cloud(bool show_misses, const LidarCloud& cloud, point_render::PointCloud& target, float point_size,
                float max_color_distance) {
  target.points.clear();
  const float range =
      tarven_utils::fmax(tarven_utils::fmin(max_color_distance, cloud.max_distance), kMinDistance);
  for (const LidarPoint& point : cloud.points) {
    if (!point.hit && !show_misses) continue;
    const Rgb colour = ramp(std::clamp(point.distance / range, 0.0f, 1.0f));
    target.points.push_back({{point.position.x(), point.position.y(), point.position.z(), point_size},
                             {colour[0], colour[1], colour[2], 1.0f}});
  }
  target.revision = target.revision == std::numeric_limits<std::uint64_t>::max() ? 1 : target.revision + 1;
}

}  // namespace tarvenapp::lidar_point_cloud
