/*
 * Replaces or empties the clouds together with their world index and overrides, so nothing from an
 * earlier set mixes with the new one.
 */
#include "tarvenapp/lidar_point_cloud/render_lidar_points.hpp"

#include <utility>

namespace tarvenapp::lidar_point_cloud {

void RenderLidarPoints::set(std::uint64_t world_index, tarvensim::lidar::LidarVisualOverrides overrides,
                            std::vector<tarvensim::lidar::LidarCloud> clouds) {
  this->world_index = world_index;
  point_size_override = overrides.point_size;
  max_color_distance_override = overrides.max_color_distance;
  // The parameter is already this function's own, so moving it copies no points.
  this->clouds = std::move(clouds);
}

void RenderLidarPoints::clear() {
  world_index = 0;
  point_size_override.reset();
  max_color_distance_override.reset();
  clouds.clear();
}

}  // namespace tarvenapp::lidar_point_cloud
