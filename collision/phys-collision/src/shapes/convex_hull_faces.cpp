#include <algorithm>
#include <cmath>

#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;
using detail::cross3;
using detail::dot3;
using wide::F32x4;

constexpr float ALIGN_TIE = 1.5e-6f;

/// A candidate face with its plane distance |n·p − offset| and alignment n·direction.
struct Choice {
  std::uint32_t face;
  float dist;
  float align;
};

}  // namespace

// Walks the edges (previous, current), previous starting at the last vertex. With the
// face counter-clockwise around n, e × n (e = current − previous) points out of the
// polygon, so q is outside when (q − previous)·(e × n) > 0 (or is NaN) for some edge.
bool ConvexHull::is_in_face_scalar(const Vector3f& point, std::uint32_t face) const {
  const auto vertices = face_vertices(face);
  tarven_utils::check(vertices.size() >= 3, "face_vertex_indices.len() >= 3");
  const Vector3f n = plane(face).normal;
  const auto at = [&](std::size_t k) { return vertex(vertices[k].bundle * 4u + vertices[k].lane); };
  Vector3f previous = at(vertices.size() - 1);
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const Vector3f current = at(k);
    const float side = dot3(point - previous, cross3(current - previous, n));
    if (side > 0.0f || std::isnan(side)) return false;
    previous = current;
  }
  return true;
}

// With Δ = dist_c − dist_f for the current choice c and a candidate f, f wins when it
// is clearly nearer (Δ ≥ ε), about as near and better aligned, or about as near and as
// aligned and containing the point. The per-lane pass over bundles and the final pass
// across lanes differ in their strictness.
std::pair<std::uint32_t, Vector3f> ConvexHull::pick_representative_face(const Vector3f& direction,
                                                                         const Vector3f& point,
                                                                         float tolerance) const {
  tarven_utils::check(!bounding_planes_.empty(), "!self.bounding_planes.is_empty()");
  const float eps = tolerance;
  const std::uint32_t last_face = face_count() == 0 ? 0 : face_count() - 1;
  const F32x4 px = F32x4::splat(point.x()), py = F32x4::splat(point.y()), pz = F32x4::splat(point.z());
  const F32x4 dx = F32x4::splat(direction.x()), dy = F32x4::splat(direction.y()), dz = F32x4::splat(direction.z());

  std::array<Choice, 4> lanes{};
  for (std::uint32_t i = 0; i < bounding_planes_.size(); ++i) {
    const PlaneBundle& b = bounding_planes_[i];
    const F32x4 dist = wide::abs((b.normal_x * px + b.normal_y * py + b.normal_z * pz) - b.offset);
    const F32x4 align = b.normal_x * dx + b.normal_y * dy + b.normal_z * dz;
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
      const Choice f{i * 4 + lane, dist[lane], align[lane]};
      if (i == 0) {
        lanes[lane] = f;
        continue;
      }
      const Choice& c = lanes[lane];
      const float delta = c.dist - f.dist;
      if (delta >= eps || (delta > -eps && f.align > c.align) ||
          (delta > -3.0f * eps && std::fabs(f.align - c.align) < ALIGN_TIE &&
           is_in_face_scalar(point, std::min(f.face, last_face)))) {
        lanes[lane] = f;
      }
    }
  }

  Choice best = lanes[0];
  for (std::size_t lane = 1; lane < 4; ++lane) {
    const Choice& f = lanes[lane];
    const float delta = best.dist - f.dist;
    if (delta >= eps || (delta >= -eps && f.align > best.align) ||
        (delta >= -eps && std::fabs(f.align - best.align) < ALIGN_TIE && is_in_face_scalar(point, f.face))) {
      best = f;
    }
  }
  const Vector3f n = plane(best.face).normal;
  return {best.face, n / detail::length3(n)};
}

}  // namespace phys_collision::shapes::convex_hull
