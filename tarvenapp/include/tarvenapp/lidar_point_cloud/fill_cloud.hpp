#pragma once

// A lidar cloud into the point renderer's component: one vertex per drawn point,
// coloured by distance on a four-stop ramp.

#include "point_render/point_cloud.hpp"
#include "tarvensim/lidar/lidar_cloud.hpp"

namespace tarvenapp::lidar_point_cloud {

/// Refills `target` with the cloud's hits (every point with `show_misses`), each a
/// vertex (position, `point_size`, ramp colour, alpha 1), and advances its revision
/// (never to 0). The ramp runs over D = max(min(colour distance, cut-off), 1.1920929e-7)
/// (NaN operands ignored): t = clamp(distance / D, 0, 1), s = 3t, k = min(⌊s⌋, 2),
/// colour = stop_k + (s − k)(stop_k+1 − stop_k) with the stops
/// (0, 0.25, 1), (0, 1, 0.85), (1, 0.95, 0), (1, 0.05, 0).
void fill_cloud(bool show_misses, const tarvensim::lidar::LidarCloud& cloud, point_render::PointCloud& target, float point_size,
                float max_color_distance);

}  // namespace tarvenapp::lidar_point_cloud
