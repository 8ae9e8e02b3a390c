#pragma once

// Whether a built convex hull is a closed convex polyhedron: its faces pair up along
// every edge, Euler's formula holds and no vertex lies in front of a face plane; and
// whether its edge lists bear the support climb out.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <utility>

#include <Eigen/Core>

#include "phys_collision/shapes/convex_hull.hpp"

namespace phys_collision_testing {

struct HullFacts {
  /// Every directed face edge occurs once and so does its reverse.
  bool edges_pair_up = true;
  /// V − E + F over the vertices on some face, the undirected edges and the faces.
  long euler = 0;
  /// The largest n·p − offset over all vertices p and face planes (n, offset).
  float plane_excess = -std::numeric_limits<float>::infinity();
  /// Length of the diagonal of the vertices' bounding box.
  float diagonal = 0.0f;
};

inline HullFacts hull_facts(const phys_collision::shapes::convex_hull::ConvexHull& hull) {
  HullFacts facts;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
  std::set<std::uint32_t> on_faces;
  for (std::uint32_t f = 0; f < hull.face_count(); ++f) {
    const auto face = hull.face_vertices(f);
    for (std::size_t j = 0; j < face.size(); ++j) {
      const auto& a = face[j];
      const auto& b = face[(j + 1) % face.size()];
      const std::uint32_t from = a.bundle * 4u + a.lane;
      on_faces.insert(from);
      ++edges[{from, b.bundle * 4u + b.lane}];
    }
  }
  for (const auto& [edge, count] : edges) {
    if (count != 1 || !edges.contains({edge.second, edge.first})) facts.edges_pair_up = false;
  }
  facts.euler = static_cast<long>(on_faces.size()) - static_cast<long>(edges.size() / 2) +
                static_cast<long>(hull.face_count());

  Eigen::Vector3f low = Eigen::Vector3f::Constant(std::numeric_limits<float>::infinity());
  Eigen::Vector3f high = -low;
  for (std::uint32_t v = 0; v < hull.point_count(); ++v) {
    low = low.cwiseMin(hull.vertex(v));
    high = high.cwiseMax(hull.vertex(v));
  }
  facts.diagonal = (high - low).norm();
  for (std::uint32_t f = 0; f < hull.face_count(); ++f) {
    const auto& bundle = hull.bounding_planes()[f / 4];
    const std::size_t lane = f % 4;
    const Eigen::Vector3f normal(bundle.normal_x[lane], bundle.normal_y[lane], bundle.normal_z[lane]);
    for (std::uint32_t v = 0; v < hull.point_count(); ++v) {
      facts.plane_excess = std::max(facts.plane_excess, normal.dot(hull.vertex(v)) - bundle.offset[lane]);
    }
  }
  return facts;
}

/// The (vertex, direction) pairs where the climb would stop short: no neighbour of the
/// vertex lies above it along d, yet it is below the scan's top by more than the climb's
/// rounding band 64·ε·max|v|₁·max|d_i|. Zero for every hull whose edges let a climb from any
/// vertex reach the support.
inline std::size_t climb_traps(const phys_collision::shapes::convex_hull::ConvexHull& hull,
                               std::span<const Eigen::Vector3f> directions) {
  std::size_t traps = 0;
  for (const Eigen::Vector3f& d : directions) {
    const float top = hull.support_point_by_scan(d).second.dot(d);
    const float band = 64.0f * FLT_EPSILON * hull.vertex_extent() * d.cwiseAbs().maxCoeff();
    for (std::uint32_t v = 0; v < hull.point_count(); ++v) {
      const float value = hull.vertex(v).dot(d);
      const auto ring = hull.vertex_neighbours(v);
      const bool higher = std::any_of(ring.begin(), ring.end(), [&](std::uint32_t k) { return hull.vertex(k).dot(d) > value; });
      if (!higher && value < top - band) ++traps;
    }
  }
  return traps;
}

}  // namespace phys_collision_testing
