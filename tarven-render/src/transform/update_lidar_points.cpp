#include "tarven_render/transform/update_lidar_points.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvenapp/lidar_point_cloud/render_lidar_points.hpp"

namespace tarven_render::transform {

void UpdateLidarPoints::apply(app_framework::ecs::World& world) && {
  auto points = world.get_resource_mut<tarvenapp::lidar_point_cloud::RenderLidarPoints>();
  if (!points) tarven_utils::fault("lidar point update system params should be valid");
  if (auto* set = std::get_if<LidarPointsSync::Set>(&lidar_points.value)) {
    // The clouds come from the client's first world, which is the first scene.
    (*points)->set(0, set->overrides, std::move(set->clouds));
  } else if (std::holds_alternative<LidarPointsSync::Clear>(lidar_points.value)) {
    (*points)->clear();
  }
}

}  // namespace tarven_render::transform
