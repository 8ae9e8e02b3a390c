/*
 * Computes the lidar clouds of the first simulated world and stores them, with the model's visual
 * overrides, in RenderLidarPoints.
 */
#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_plugin.hpp"
#include "tarvensim/lidar/compute_render_lidar_clouds.hpp"

namespace tarvenapp::lidar_point_cloud {

void produce_managed_lidar_points(app_framework::app::Res<LidarPointCloudSettings> settings,
                                  app_framework::app::Res<tarvensim::TarvenSim> simulator,
                                  app_framework::app::ResMut<RenderLidarPoints> points) {
  const auto& worlds = simulator->instances.instances;
  // Without a world of its own the application shows what the render service sent.
  if (worlds.empty()) return;
  // A world exists here, so old clouds are cleared; otherwise they would stay on show.
  if (!settings->enabled || !simulator->model) {
    points->clear();
    return;
  }
  const auto& modules = simulator->model->store();
  // World index 0 goes with worlds.front(), the one state used.
  points->set(0, tarvensim::lidar::lidar_visual_overrides(modules),
              tarvensim::lidar::compute_render_lidar_clouds(modules, &worlds.front().state));
}

}  // namespace tarvenapp::lidar_point_cloud
