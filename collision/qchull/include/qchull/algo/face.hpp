#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "qchull/half_edge.hpp"
#include "qchull/keys.hpp"
#include "vslab/slab.hpp"

namespace qchull::algo::face {

using HalfEdgeSlab = vslab::Slab<keys::HalfEdgeKey, half_edge::HalfEdge>;

enum class FaceMark : std::uint8_t { Active = 0, NonConvex = 1, Deleted = 2 };

/// A convex polygon of the growing hull. Its loop, walked from `edge` by `next`,
/// runs clockwise seen from outside; for the loop v0 … v(n−1) the outward normal is
/// the normalised sum of (v(k+1) − v0) × (v(k) − v0), k = 1 … n−2.
struct Face {
  keys::HalfEdgeKey edge{0};
  Eigen::Vector3d normal = Eigen::Vector3d::Zero();
  /// Mean of the loop's vertices.
  Eigen::Vector3d center = Eigen::Vector3d::Zero();
  /// Twice the polygon's area; 0 when no normal could be formed.
  double double_area = 0.0;
  /// Points above this face not yet taken into the hull.
  std::vector<std::size_t> outside;
  double max_outside_distance = 0.0;
  std::uint32_t vertex_count = 0;
  FaceMark mark = FaceMark::Active;
  bool visible = false;

  /// Recomputes `normal`, `center`, `double_area` and `vertex_count` from the loop.
  /// A normal sum of length ≤ 1e-8 keeps the old normal and sets the area to 0.
  /// A face marked `Deleted` is left alone.
  void update_normal_and_center(const HalfEdgeSlab& half_edges, std::span<const Eigen::Vector3d> points);
};

}  // namespace qchull::algo::face
