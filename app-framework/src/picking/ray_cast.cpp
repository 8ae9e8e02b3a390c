#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "app_framework/picking/mesh_picking.hpp"

namespace app_framework::picking {

namespace {

/// Slab test: the ray parameters where it is inside the box, clipped to t ≥ 0.
bool ray_hits_box(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction, const mesh::Aabb& box) {
  float near = 0.0f;
  float far = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = box.center[axis] - box.half_extents[axis];
    const float hi = box.center[axis] + box.half_extents[axis];
    if (direction[axis] == 0.0f) {
      if (origin[axis] < lo || origin[axis] > hi) return false;
      continue;
    }
    float t0 = (lo - origin[axis]) / direction[axis];
    float t1 = (hi - origin[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return false;
  }
  return true;
}

/// Möller–Trumbore: with e1 = b − a, e2 = c − a, p = d × e2, det = e1 · p,
/// u = (o − a) · p / det, q = (o − a) × e1, v = d · q / det, t = e2 · q / det;
/// a hit when u, v ≥ 0, u + v ≤ 1 and t ≥ 0. Both sides count.
std::optional<float> ray_triangle(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction,
                                  const Eigen::Vector3f& a, const Eigen::Vector3f& b, const Eigen::Vector3f& c) {
  const Eigen::Vector3f e1 = b - a;
  const Eigen::Vector3f e2 = c - a;
  const Eigen::Vector3f p = direction.cross(e2);
  const float det = e1.dot(p);
  if (std::abs(det) < 1e-12f) return std::nullopt;  // parallel or degenerate
  const Eigen::Vector3f s = origin - a;
  const float u = s.dot(p) / det;
  if (u < 0 || u > 1) return std::nullopt;
  const Eigen::Vector3f q = s.cross(e1);
  const float v = direction.dot(q) / det;
  if (v < 0 || u + v > 1) return std::nullopt;
  const float t = e2.dot(q) / det;
  if (t < 0) return std::nullopt;
  return t;
}

std::size_t index_at(const mesh::Mesh& m, std::size_t i) {
  if (!m.indices) return i;
  return std::visit([i](const auto& list) { return static_cast<std::size_t>(list[i]); }, *m.indices);
}

}  // namespace

std::optional<Ray3d> viewport_ray(const render::Projection& projection, const Eigen::Affine3f& world_from_view,
                                  const ViewportRect& viewport, const Eigen::Vector2f& cursor) {
  if (!viewport.contains(cursor)) return std::nullopt;
  const Eigen::Vector2f uv = (cursor - viewport.min).cwiseQuotient(viewport.size);
  const Eigen::Vector2f ndc(uv.x() * 2 - 1, 1 - uv.y() * 2);  // clip +Y is up, pixels grow down
  const Eigen::Matrix4f world_from_clip =
      world_from_view.matrix() * projection.clip_from_view(viewport.size.x(), viewport.size.y()).inverse();
  auto unproject = [&](float depth) -> Eigen::Vector3f {
    const Eigen::Vector4f p = world_from_clip * Eigen::Vector4f(ndc.x(), ndc.y(), depth, 1);
    return p.head<3>() / p.w();
  };
  const Eigen::Vector3f near = unproject(1.0f);
  const Eigen::Vector3f direction = unproject(0.5f) - near;
  if (!direction.allFinite() || direction.squaredNorm() == 0.0f) return std::nullopt;
  return Ray3d{near, direction.normalized()};
}

std::optional<RayMeshHit> ray_mesh_intersection(const Ray3d& ray, const mesh::Mesh& m,
                                                const Eigen::Affine3f& world_from_local) {
  if (m.topology != mesh::MeshTopology::TriangleList) return std::nullopt;
  const std::optional<mesh::Aabb> bounds = m.compute_aabb();
  if (!bounds) return std::nullopt;
  // The ray in the mesh's space keeps its parameter: local(o + t·d) = o' + t·d'.
  const Eigen::Affine3f local_from_world = world_from_local.inverse();
  const Eigen::Vector3f origin = local_from_world * ray.origin;
  const Eigen::Vector3f direction = local_from_world.linear() * ray.direction;
  if (!ray_hits_box(origin, direction, *bounds)) return std::nullopt;

  std::optional<float> nearest;
  Eigen::Vector3f local_normal = Eigen::Vector3f::Zero();
  const std::size_t vertices = m.positions.size();
  const std::size_t elements = m.element_count();
  for (std::size_t i = 0; i + 2 < elements; i += 3) {
    const std::size_t ia = index_at(m, i), ib = index_at(m, i + 1), ic = index_at(m, i + 2);
    if (ia >= vertices || ib >= vertices || ic >= vertices) continue;
    const Eigen::Vector3f& a = m.positions[ia];
    const Eigen::Vector3f& b = m.positions[ib];
    const Eigen::Vector3f& c = m.positions[ic];
    const std::optional<float> t = ray_triangle(origin, direction, a, b, c);
    if (t && (!nearest || *t < *nearest)) {
      nearest = t;
      local_normal = (b - a).cross(c - a);
    }
  }
  if (!nearest) return std::nullopt;
  // Normals map by the inverse transpose.
  Eigen::Vector3f normal = (local_from_world.linear().transpose() * local_normal).normalized();
  if (normal.dot(ray.direction) > 0) normal = -normal;
  return RayMeshHit{*nearest, ray.origin + *nearest * ray.direction, normal};
}

}  // namespace app_framework::picking
