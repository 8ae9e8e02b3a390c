#pragma once

// Lidar point clouds in the 3-D view. In `PostMultibodyUpdate` the producer turns the
// readings of world 0's lidars into `RenderLidarPoints` (unless the simulator has no
// world: then the resource keeps what the render service put there), and the consumer
// keeps one cloud entity per cloud in step with it: under the world root, on the point
// renderer's shared quad mesh, named "Lidar Point Cloud {world}:{sensor}".

#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "point_render/point_cloud.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/lidar_point_cloud/lidar_cloud_key.hpp"
#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_settings.hpp"
#include "tarvenapp/lidar_point_cloud/render_lidar_points.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::lidar_point_cloud {

class LidarPointCloudPlugin final : public app_framework::app::Plugin {
public:
  /// Inserts the settings (defaults) and the empty clouds unless present, and adds the
  /// producer, then the consumer, to `PostMultibodyUpdate`.
  void build(app_framework::app::App& app) override;
};

/// Nothing without a world; `clear` when `enabled` is off or there is no model; else
/// world 0's clouds with the model's overrides.
void produce_managed_lidar_points(app_framework::app::Res<LidarPointCloudSettings> settings,
                                  app_framework::app::Res<tarvensim::TarvenSim> simulator,
                                  app_framework::app::ResMut<RenderLidarPoints> points);

using CloudEntities =
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, LidarCloudKey,
                                         app_framework::ecs::Mut<point_render::PointCloud>>>;
using SceneEntities = app_framework::ecs::Query<tarvenapp::scene::SceneVisualization>;
/// The quad every cloud is drawn on, made on first use.
using CachedQuadMesh = app_framework::app::Local<std::optional<app_framework::asset::Handle<app_framework::mesh::Mesh>>>;

/// Despawns every cloud entity when `enabled` is off or there are no clouds; else
/// refills the entities whose world and sensor still have a cloud, despawns the rest,
/// and spawns the missing ones under the world of `world_index` (when `RenderWorld`
/// names it). Point size: the override or `point_size_px`, clamped to [0.5, 128] (NaN:
/// 0.5); colour distance: the override or `max_color_distance`, at least 1.1920929e-7.
void sync_lidar_point_clouds(app_framework::ecs::Commands commands,
                             app_framework::app::Res<LidarPointCloudSettings> settings,
                             app_framework::app::Res<RenderLidarPoints> points,
                             app_framework::app::Res<tarvenapp::render::RenderWorld> render_world,
                             app_framework::app::ResMut<app_framework::asset::Assets<app_framework::mesh::Mesh>> meshes,
                             SceneEntities scenes, CloudEntities clouds, CachedQuadMesh quad_mesh);

}  // namespace tarvenapp::lidar_point_cloud

TARVEN_TYPE_NAME(tarvenapp::lidar_point_cloud::LidarPointCloudPlugin,
                 "tarvenapp::lidar_point_cloud::LidarPointCloudPlugin");
