/*
 * Computes an expected world normal from a plane's first vertex and adds prepass components to an
 * existing camera.
 */
#include "support/normal_mapping.hpp"

#include "app_framework/render/core_3d.hpp"

namespace render_toolkit_test {

Eigen::Vector3f tangent_space_normal(const app_framework::mesh::Mesh& plane, const Eigen::Vector3f& m) {
  const Eigen::Vector3f n = plane.normals[0].normalized();
  const Eigen::Vector4f tangent = plane.tangents[0];
  // Removes the part of the tangent along n, so the frame stays orthogonal.
  const Eigen::Vector3f t = (tangent.head<3>() - n * n.dot(tangent.head<3>())).normalized();
  // w carries the handedness, flipping b for mirrored texture coordinates.
  const Eigen::Vector3f b = tangent.w() * n.cross(t);
  return (m.x() * t + m.y() * b + m.z() * n).normalized();
}

void add_deferred_prepasses(app_framework::app::App& app, app_framework::ecs::Entity camera) {
  using namespace app_framework::render;
  app.world().insert(camera, DepthPrepass{});
  app.world().insert(camera, NormalPrepass{});
  app.world().insert(camera, DeferredPrepass{});
}

}  // namespace render_toolkit_test
