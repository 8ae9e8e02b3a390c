/*
 * Reads the point size and colour distance limit for drawing lidar clouds from the model's
 * visuals, or returns a value-initialised result without them.
 */
#include "tarvensim/lidar/compute_render_lidar_clouds.hpp"

#include "tarvensim/compiler/visuals.hpp"

namespace tarvensim::lidar {

LidarVisualOverrides lidar_visual_overrides(const tarvensim_core::model::Model::Store& modules) {
  const auto* visuals = modules.try_get<tarvensim::compiler::Visuals>();
  if (!visuals) return {};
  const auto& lidar = visuals->visual.sensor.lidar_point_cloud;
  return {lidar.point_size_px, lidar.max_color_distance};
}

}  // namespace tarvensim::lidar
