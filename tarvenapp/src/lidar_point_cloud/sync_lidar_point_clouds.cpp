/*
 * Keeps one point cloud entity per lidar sensor of the world held in RenderLidarPoints. Each run
 * first goes through the existing entities, refilling those whose key still matches a cloud and
 * despawning the others, and then spawns entities for sensors that have none. A new entity hangs
 * under the scene's root or one of its links, so spawning needs the world's scene visuals, while
 * refilling does not.
 */
#include <cmath>
#include <map>
#include <set>
#include <string>

#include <fmt/core.h>

#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvenapp/lidar_point_cloud/fill_cloud.hpp"
#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_plugin.hpp"

namespace tarvenapp::lidar_point_cloud {

using tarvensim::lidar::LidarCloud;

namespace {

namespace af = app_framework;

constexpr float kMinPointSize = 0.5f;
constexpr float kMaxPointSize = 128.0f;
constexpr float kMinColorDistance = 1.1920929e-7f;

/// The override or the setting, clamped to [0.5, 128]; NaN gives 0.5.
float point_size(const RenderLidarPoints& points, const LidarPointCloudSettings& settings) {
  const float size = points.point_size_override.value_or(settings.point_size_px);
  if (std::isnan(size)) return kMinPointSize;
  // With these limits an override of 200 gives 128 and a setting of 0.1 gives 0.5.
  return tarven_utils::checked_clamp(size, kMinPointSize, kMaxPointSize);
}

/// The override or the setting, at least 1.1920929e-7.
float color_distance(const RenderLidarPoints& points, const LidarPointCloudSettings& settings) {
  // The floor keeps the range above zero, since fill_cloud divides each point's distance by it.
  return tarven_utils::fmax(points.max_color_distance_override.value_or(settings.max_color_distance),
                            kMinColorDistance);
}

/// The world's scene entity's visuals, when `RenderWorld` lists the world and its entity
/// carries them.
const tarvenapp::scene::SceneVisualization* world_visuals(const tarvenapp::render::RenderWorld& render_world,
                                                           const SceneEntities& scenes, std::uint64_t world_index) {
  // The index comes from RenderLidarPoints and may name a world that is not listed yet, so it is
  // checked before use.
  if (world_index >= render_world.scenes.size()) return nullptr;
  const auto found = scenes.get(render_world.scenes[world_index]);
  return found ? &std::get<0>(*found) : nullptr;
}

}  // namespace

void sync_lidar_point_clouds(af::ecs::Commands commands, af::app::Res<LidarPointCloudSettings> settings,
                             af::app::Res<RenderLidarPoints> points,
                             af::app::Res<tarvenapp::render::RenderWorld> render_world,
                             af::app::ResMut<af::asset::Assets<af::mesh::Mesh>> meshes, SceneEntities scenes,
                             CloudEntities clouds, CachedQuadMesh quad_mesh) {
  if (!settings->enabled || points->clouds.empty()) {
    for (const af::ecs::Entity entity : clouds.entities()) commands.entity(entity).despawn();
    return;
  }
  // A later cloud of a sensor replaces an earlier one.
  std::map<std::uint64_t, const LidarCloud*> by_sensor;
  // The map points into points->clouds, which this system only reads. For sensors 3, 5, 3 it ends
  // with the third cloud under 3 and the second under 5.
  for (const LidarCloud& cloud : points->clouds) by_sensor[cloud.sensor_index] = &cloud;
  const float size = point_size(*points, *settings);
  const float distance = color_distance(*points, *settings);

  std::set<std::uint64_t> handled;
  for (auto [entity, key, target] : clouds.items()) {
    const auto cloud = by_sensor.find(key.sensor_index);
    // A matching sensor index is not enough: an entity of another world goes too, even if its
    // sensor number occurs here.
    if (key.world_index != points->world_index || cloud == by_sensor.end()) {
      commands.entity(entity).despawn();
      continue;
    }
    // Only the point data is renewed; the parent and pose stay as they were set at the spawn.
    fill_cloud(settings->show_misses, *cloud->second, *target, size, distance);
    handled.insert(key.sensor_index);
  }

  const tarvenapp::scene::SceneVisualization* visuals = world_visuals(*render_world, scenes, points->world_index);
  // Existing entities are already refilled by now. Sensors without an entity get no parent in this
  // run and are tried again in the next.
  if (!visuals) return;
  for (const LidarCloud& cloud : points->clouds) {
    // Each sensor's entity shows its last cloud in the list.
    if (by_sensor.at(cloud.sensor_index) != &cloud || handled.contains(cloud.sensor_index)) continue;
    af::ecs::Entity parent = visuals->root;
    if (cloud.link) {
      // A link index past the end leaves the sensor without an entity, so a later run tries it
      // again.
      if (*cloud.link >= visuals->links.size()) continue;
      parent = visuals->links[*cloud.link];
    }
    if (!*quad_mesh) *quad_mesh = meshes->add(point_render::point_cloud_quad_mesh());
    point_render::PointCloud target;
    // This is an upper bound, as fill_cloud may drop misses but adds at most one point per lidar
    // point.
    target.points.reserve(cloud.points.size());
    fill_cloud(settings->show_misses, cloud, target, size, distance);
    af::transform::Transform pose;
    pose.translation = cloud.translation;
    pose.rotation = cloud.rotation;
    const std::string name = fmt::format("Lidar Point Cloud {}:{}", points->world_index, cloud.sensor_index);
    commands.spawn(LidarCloudKey{points->world_index, cloud.sensor_index}, af::mesh::Mesh3d{**quad_mesh},
                   std::move(target), af::render::RenderLayers::layer(8 * visuals->world_index),
                   af::mesh::NoFrustumCulling{}, pose, af::transform::Visibility{af::transform::Visibility::Mode::Visible},
                   af::transform::ChildOf{parent}, af::transform::Name{name});
  }
}

}  // namespace tarvenapp::lidar_point_cloud
