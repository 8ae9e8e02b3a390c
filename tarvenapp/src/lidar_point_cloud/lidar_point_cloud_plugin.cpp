/*
 * Registers the lidar settings and the point store, then the two systems that fill the store and
 * turn it into entities.
 */
#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_plugin.hpp"

#include <string>

#include "app_framework/app/system_config.hpp"
#include "tarvenapp/update/schedules.hpp"

namespace tarvenapp::lidar_point_cloud {

void LidarPointCloudPlugin::build(app_framework::app::App& app) {
  app.init_resource<LidarPointCloudSettings>();
  app.init_resource<RenderLidarPoints>();
  // The chain runs the sync after the producer, so it draws the clouds made in the same update.
  app.add_systems(
      tarvenapp::update::PostMultibodyUpdate,
      app_framework::app::chain(app_framework::app::system("tarvenapp::lidar_point_cloud::produce_managed_lidar_points",
                                                           &produce_managed_lidar_points),
                                app_framework::app::system("tarvenapp::lidar_point_cloud::sync_lidar_point_clouds",
                                                           &sync_lidar_point_clouds)));
}

}  // namespace tarvenapp::lidar_point_cloud
