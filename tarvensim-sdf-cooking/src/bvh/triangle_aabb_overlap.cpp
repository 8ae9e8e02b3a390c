/*
 * Tests a triangle against a box with the separating axis theorem: they are apart if their
 * projections on one of 13 axes do not meet. Comparisons are strict, so mere contact counts as
 * overlap.
 */
#include "tarvensim_sdf_cooking/bvh/triangle_aabb_overlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvensim_sdf_cooking::bvh {

namespace {

// Squared length below which a separating axis is too short to trust.
constexpr float kMinAxisLength2 = 1e-14f;

struct Projection {
  float lo;
  float hi;
  float radius;
};

/// The triangle's interval on `axis` and the box's half-width on it (box centred at 0).
Projection project(const std::array<Eigen::Vector3f, 3>& v, const Eigen::Vector3f& half, const Eigen::Vector3f& axis) {
  const float pa = v[0].dot(axis);
  const float pb = v[1].dot(axis);
  const float pc = v[2].dot(axis);
  // Absolute values pick the box corner farthest along the axis: half sizes (1, 2, 3) on axis (0,
  // −1, 1) give 0 + 2 + 3 = 5.
  const float radius = half.x() * std::abs(axis.x()) + half.y() * std::abs(axis.y()) + half.z() * std::abs(axis.z());
  return {std::min({pa, pb, pc}), std::max({pa, pb, pc}), radius};
}

}  // namespace

bool triangle_aabb_overlaps(const Triangle& triangle, const phys_geom::aabb3::Aabb3& box) {
  const Eigen::Vector3f centre = (box.min + box.max) * 0.5f;
  const Eigen::Vector3f half = (box.max - box.min) * 0.5f;
  const std::array<Eigen::Vector3f, 3> v{triangle.a - centre, triangle.b - centre, triangle.c - centre};

  for (int i = 0; i < 3; ++i) {
    const float hi = std::max({v[0][i], v[1][i], v[2][i]});
    const float lo = std::min({v[0][i], v[1][i], v[2][i]});
    if (hi < -half[i] || lo > half[i]) return false;
  }

  const std::array<Eigen::Vector3f, 3> edges{v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  for (const Eigen::Vector3f& edge : edges) {
    for (int i = 0; i < 3; ++i) {
      const Eigen::Vector3f axis = Eigen::Vector3f::Unit(i).cross(edge);
      // An edge parallel to the unit axis gives a zero cross product, on which everything projects
      // to 0 and nothing can be told apart.
      if (axis.squaredNorm() <= kMinAxisLength2) continue;
      const Projection p = project(v, half, axis);
      if (p.hi < -p.radius || p.lo > p.radius) return false;
    }
  }

  const Eigen::Vector3f normal = edges[0].cross(edges[1]);
  // A triangle with almost no area has no usable normal, so the earlier axes decide and the answer
  // is overlap.
  if (normal.squaredNorm() <= kMinAxisLength2) return true;
  const Projection p = project(v, half, normal);
  if (p.hi < -p.radius) return false;
  return p.lo <= p.radius;
}

}  // namespace tarvensim_sdf_cooking::bvh
