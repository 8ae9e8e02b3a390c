#pragma once

// Convex polyhedra with polygon faces (boxes and frustums with quads, prisms, a thin
// wedge, a thin pyramid) for the hull tester tests, their hulls in a container, hulls over
// point sets, and the signed distance of a point to a hull.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <Eigen/Core>

#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "phys_geom/convex_hull/convex_hull.hpp"

namespace polygon_hulls {

using Eigen::Vector3f;
using phys_collision::shapes::ShapeId;
using phys_collision::shapes::convex_hull::ConvexHull;

struct Polyhedron {
  std::vector<Vector3f> vertices;
  std::vector<std::uint32_t> face_starts;
  std::vector<std::uint32_t> indices;

  void add_face(std::initializer_list<std::uint32_t> face) {
    face_starts.push_back(static_cast<std::uint32_t>(indices.size()));
    indices.insert(indices.end(), face);
  }
};

/// The six quads of eight corners numbered as a box's: bit 0 of a corner's index is
/// its +x side, bit 1 its +y side, bit 2 its +z side.
inline void add_box_faces(Polyhedron& p) {
  p.add_face({0, 2, 6, 4});  // −x
  p.add_face({1, 5, 7, 3});  // +x
  p.add_face({0, 4, 5, 1});  // −y
  p.add_face({2, 3, 7, 6});  // +y
  p.add_face({0, 1, 3, 2});  // −z
  p.add_face({4, 6, 7, 5});  // +z
}

/// Box of half extents `half` about the origin: six quads.
inline Polyhedron box(const Vector3f& half) {
  Polyhedron p;
  for (std::uint32_t k = 0; k < 8; ++k) {
    p.vertices.emplace_back((k & 1) ? half.x() : -half.x(), (k & 2) ? half.y() : -half.y(),
                            (k & 4) ? half.z() : -half.z());
  }
  add_box_faces(p);
  return p;
}

/// A square frustum on its small face: the bottom square of half side `half_bottom`
/// about (bottom_x, 0, 0), the top square of half side `half_top` about (0, height, 0).
inline Polyhedron frustum(float half_bottom, float half_top, float height, float bottom_x = 0.0f) {
  Polyhedron p;
  for (std::uint32_t k = 0; k < 8; ++k) {
    const bool top = (k & 2) != 0;
    const float half = top ? half_top : half_bottom;
    p.vertices.emplace_back((top ? 0.0f : bottom_x) + ((k & 1) ? half : -half), top ? height : 0.0f,
                            (k & 4) ? half : -half);
  }
  add_box_faces(p);
  return p;
}

/// Prism along y (caps at ±half_height) over a regular polygon of `sides` corners on a
/// circle of `radius`, the first corner on +x.
inline Polyhedron prism(std::uint32_t sides, float radius, float half_height) {
  Polyhedron p;
  for (float y : {-half_height, half_height}) {
    for (std::uint32_t k = 0; k < sides; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / sides;
      p.vertices.emplace_back(radius * static_cast<float>(std::cos(angle)), y,
                              radius * static_cast<float>(std::sin(angle)));
    }
  }
  p.face_starts.push_back(0);
  for (std::uint32_t k = 0; k < sides; ++k) p.indices.push_back(k);
  p.face_starts.push_back(sides);
  for (std::uint32_t k = 0; k < sides; ++k) p.indices.push_back(sides + k);
  for (std::uint32_t k = 0; k < sides; ++k) p.add_face({k, (k + 1) % sides, sides + (k + 1) % sides, sides + k});
  return p;
}

/// A wedge standing on its knife edge: the edge runs along z (±half_length) at y = 0,
/// the top face at y = height spans x in ±half_width. Its dihedral angle at the edge
/// is 2·atan(half_width/height).
inline Polyhedron wedge(float half_width, float height, float half_length) {
  Polyhedron p;
  p.vertices = {{0, 0, -half_length},
                {0, 0, half_length},
                {-half_width, height, -half_length},
                {-half_width, height, half_length},
                {half_width, height, -half_length},
                {half_width, height, half_length}};
  p.add_face({0, 1, 3, 2});  // −x slope
  p.add_face({0, 4, 5, 1});  // +x slope
  p.add_face({2, 3, 5, 4});  // top
  p.add_face({0, 2, 4});     // −z end
  p.add_face({1, 5, 3});     // +z end
  return p;
}

/// A square pyramid on its tip: apex at the origin, base at y = height with half
/// side `half_base`.
inline Polyhedron pyramid(float half_base, float height) {
  Polyhedron p;
  p.vertices = {{0, 0, 0},
                {-half_base, height, -half_base},
                {half_base, height, -half_base},
                {half_base, height, half_base},
                {-half_base, height, half_base}};
  p.add_face({1, 4, 3, 2});
  p.add_face({0, 1, 2});
  p.add_face({0, 2, 3});
  p.add_face({0, 3, 4});
  p.add_face({0, 4, 1});
  return p;
}

/// A hull with the name a test reports it by.
struct NamedHull {
  std::string name;
  ConvexHull hull;
};

/// The hull over `points`, through the hull builder's triangle mesh.
inline ConvexHull from_points(const std::vector<Vector3f>& points) {
  const auto mesh = phys_geom::convex_hull::build_convex_mesh(points, false);
  EXPECT_TRUE(mesh.has_value());
  if (!mesh) return {};
  auto built =
      phys_collision::shapes::convex_hull::build_hull_from_convex_mesh(mesh->first.vertices, mesh->first.indices);
  EXPECT_TRUE(built.has_value());
  return built ? std::move(built->first) : ConvexHull{};
}

inline ConvexHull build(const Polyhedron& p) {
  auto built =
      phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(p.vertices, p.face_starts, p.indices);
  EXPECT_TRUE(built.has_value());
  if (!built) return {};
  EXPECT_EQ(built->second, phys_collision::shapes::convex_hull::ConvexHullConstructState::Success);
  return std::move(built->first);
}

/// A container holding hulls.
struct Hulls {
  phys_collision::shapes::container::ShapeContainer container;

  ShapeId add(const Polyhedron& p, const std::optional<Vector3f>& shift = std::nullopt) {
    ConvexHull hull = build(p);
    hull.set_shift(shift);
    return container.set_mut<ConvexHull>().insert(std::move(hull));
  }
  const ConvexHull& get(ShapeId id) const { return *container.find_set<ConvexHull>()->get(id); }
};

/// max over the faces of n·(p − shift) − offset: the signed distance of a shape-frame
/// point where it is inside or nearest a face, 0 exactly on the surface.
inline double face_distance(const ConvexHull& hull, const Vector3f& point) {
  const Eigen::Vector3d p = (point - hull.shift().value_or(Vector3f::Zero())).cast<double>();
  double largest = -std::numeric_limits<double>::infinity();
  for (std::uint32_t f = 0; f < hull.face_count(); ++f) {
    const auto& bundle = hull.bounding_planes()[f / 4];
    const std::size_t lane = f % 4;
    const Eigen::Vector3d n(bundle.normal_x[lane], bundle.normal_y[lane], bundle.normal_z[lane]);
    largest = std::max(largest, n.dot(p) - bundle.offset[lane]);
  }
  return largest;
}

}  // namespace polygon_hulls
