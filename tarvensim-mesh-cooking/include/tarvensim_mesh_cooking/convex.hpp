#pragma once

// A validated cooked convex hull: the common result of every convex cooking path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "phys_geom/aabb3.hpp"

namespace tarvensim_mesh_cooking::convex {

using Triangle = std::array<std::uint32_t, 3>;

struct EmptyVertexList {};
struct EmptyTriangleList {};
struct NonFiniteVertex {
  std::size_t vertex = 0;
};
struct TriangleVertexOutOfRange {
  std::size_t triangle = 0;
  std::uint32_t vertex = 0;
  std::size_t vertex_count = 0;
};
struct ZeroSizedBound {};

struct ConvexHullDataError
    : std::variant<EmptyVertexList, EmptyTriangleList, NonFiniteVertex, TriangleVertexOutOfRange, ZeroSizedBound> {
  using variant::variant;
  std::string message() const;
};

/// Vertices (at least one, all finite), triangles (at least one, every index below the
/// vertex count) and their bound, which has positive extent on some axis. Convexity,
/// orientation and duplicate vertices are the producers' business.
class ConvexHullData {
public:
  /// Checks, in order: vertices present, triangles present, triangle indices in range
  /// (first bad index in triangle order), vertices finite, bound not a single point.
  static std::expected<ConvexHullData, ConvexHullDataError> create(std::vector<Eigen::Vector3f> vertices,
                                                                    std::vector<Triangle> triangles);

  const std::vector<Eigen::Vector3f>& vertices() const { return vertices_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }
  /// Component-wise minimum and maximum of the vertices.
  const phys_geom::aabb3::Aabb3& bound() const { return bound_; }

private:
  ConvexHullData(std::vector<Eigen::Vector3f> vertices, std::vector<Triangle> triangles, phys_geom::aabb3::Aabb3 bound)
      : vertices_(std::move(vertices)), triangles_(std::move(triangles)), bound_(bound) {}

  std::vector<Eigen::Vector3f> vertices_;
  std::vector<Triangle> triangles_;
  phys_geom::aabb3::Aabb3 bound_;
};

}  // namespace tarvensim_mesh_cooking::convex
