#pragma once

// A point cloud: one entity with `PointCloud` (the points and a change counter) and
// `Mesh3d` of the unit quad (point_cloud_quad_mesh), without a material, so that the PBR
// queue and the shadow pass leave it alone. Each point is one instance of the quad,
// expanded around the point's projected centre into a sprite of `size` × `size` pixels
// whatever its distance, and drawn as a disc with a soft rim.

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include <Eigen/Core>

#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "tarven_utils/type_name.hpp"

namespace point_render {

/// One point as the shader reads it (32 bytes).
struct PointCloudPoint {
  std::array<float, 4> position_size{};  ///< x, y, z in the cloud's frame; the sprite's edge in pixels
  std::array<float, 4> color{};          ///< red, green, blue, alpha
};
static_assert(sizeof(PointCloudPoint) == 32);

/// The points of a cloud (main world). The renderer uploads `points` again only when
/// `revision` differs from the uploaded one: change it whenever the points change.
/// The quad's bounds do not bound the points, so a cloud is never frustum-culled.
struct PointCloud {
  using Required = std::tuple<app_framework::mesh::NotShadowCaster, app_framework::mesh::NoFrustumCulling>;
  std::vector<PointCloudPoint> points;
  std::uint64_t revision = 0;
};

/// The cloud entity's world_from_local (render world).
struct PointCloudTransform {
  Eigen::Matrix4f world_from_local = Eigen::Matrix4f::Identity();
};

/// The unit quad each point is drawn as: positions (−1, −1, 0), (1, −1, 0), (1, 1, 0),
/// (−1, 1, 0) only, 32-bit indices 0 1 2 0 2 3.
app_framework::mesh::Mesh point_cloud_quad_mesh();

}  // namespace point_render

TARVEN_TYPE_NAME(point_render::PointCloud, "point_render::PointCloud");
