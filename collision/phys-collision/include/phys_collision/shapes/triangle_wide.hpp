#pragma once

// Four-lane triangles. Mesh triangles (TriangleWide) and height-field triangles
// (HFieldTriangleWide) have the same lanes and differ only in the pair tests that
// accept them. The neutral lane is the triangle (1, 0, 0), (0, 1, 0), (0, 0, 1).

#include <cstddef>

#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::shapes {

/// The lanes shared by both triangle layouts.
struct TriangleLanes {
  wide::Vec3x4 a = wide::Vec3x4::splat(Eigen::Vector3f(1.0f, 0.0f, 0.0f));
  wide::Vec3x4 b = wide::Vec3x4::splat(Eigen::Vector3f(0.0f, 1.0f, 0.0f));
  wide::Vec3x4 c = wide::Vec3x4::splat(Eigen::Vector3f(0.0f, 0.0f, 1.0f));

  triangle::Triangle lane(std::size_t i) const { return {a.lane(i), b.lane(i), c.lane(i)}; }
  void set_lane(std::size_t i, const triangle::Triangle& t) {
    a.set_lane(i, t.a);
    b.set_lane(i, t.b);
    c.set_lane(i, t.c);
  }

  /// Per lane the vertex with the largest dot product with the lane's direction
  /// (max ignoring NaN; ties go to a, then b). Vertex indices are all 0. The
  /// container is not used; the hull layout's support query needs it.
  SupportResultWide support_point_local(const wide::Vec3x4& direction,
                                        const container::ShapeContainer* container = nullptr) const;
};

struct TriangleWide : TriangleLanes {};

struct HFieldTriangleWide : TriangleLanes {};

}  // namespace phys_collision::shapes
