#pragma once

// The mesh backend of picking: for each pointer in a window, a ray through every active
// camera whose viewport holds the pointer, tested against the visible triangle meshes
// that camera sees (shared render layers): first their bounds, then their triangles
// (either side). Adds the picking plug-in when it is not there yet.

#include <optional>

#include <Eigen/Geometry>

#include "app_framework/app/plugin.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/picking/window_viewport.hpp"
#include "app_framework/render/camera.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::picking {

struct Ray3d {
  Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  Eigen::Vector3f direction = -Eigen::Vector3f::UnitZ();  ///< unit length
};

/// The ray through `cursor` (the target's physical pixels) from the camera's near plane:
/// the cursor's clip point unprojected at depths 1 (near) and ½. None outside the viewport.
std::optional<Ray3d> viewport_ray(const render::Projection& projection, const Eigen::Affine3f& world_from_view,
                                  const ViewportRect& viewport, const Eigen::Vector2f& cursor);

struct RayMeshHit {
  float distance = 0.0f;  ///< along the ray, world units
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();  ///< unit, facing the ray
};

/// The nearest point where the ray meets a triangle of the mesh placed by
/// `world_from_local`; none for a mesh that is not a triangle list or when the ray
/// misses its bounds. Triangles with an index outside the vertices are skipped.
std::optional<RayMeshHit> ray_mesh_intersection(const Ray3d& ray, const mesh::Mesh& mesh,
                                                const Eigen::Affine3f& world_from_local);

class MeshPickingPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::picking

TARVEN_TYPE_NAME(app_framework::picking::MeshPickingPlugin, "app_framework::picking::MeshPickingPlugin");
