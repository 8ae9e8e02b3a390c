/*
 * Cuts a mesh in two and closes both halves with matching caps. Vertices are first sorted by side,
 * then each triangle is clipped once per side, and cut edges get a shared crossing point stored in
 * both halves. The clipping also records how crossings follow one another along the cut; these
 * links are chained into loops, flattened to 2D and triangulated. The same triangles, with
 * opposite winding, close the two sides. The vertex indices of each half stay fixed until the
 * final cleaning, because crossing refers to them.
 */
#include "plane_cut.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "polygon_triangulation.hpp"

namespace coacd {

namespace {

/// Sides of every vertex, the plane moved off the vertices by steps of 2·eps.
std::vector<double> signed_distances(const Mesh& mesh, Plane& plane) {
  // The tolerance scales with the mesh size; the tiny lower bound keeps it above zero when all
  // vertices coincide.
  const double eps = 1e-9 * std::max(bounds(mesh.vertices).diagonal(), 1e-300);
  std::vector<double> side(mesh.vertices.size());
  for (int attempt = 0;; ++attempt) {
    bool touching = false;
    for (std::size_t i = 0; i < side.size(); ++i) {
      side[i] = mesh.vertices[i].dot(plane.normal) - plane.offset;
      touching = touching || std::abs(side[i]) < eps;
    }
    // After 16 moves the distances are accepted as they are. A vertex at exactly 0 then counts as
    // above, since the side test is side < 0.
    if (!touching || attempt == 16) return side;
    // The plane is changed through the reference, so the distances returned belong to the moved
    // plane.
    plane.offset += 2.0 * eps;
  }
}

/// Unit vectors u, v with u × v = n.
std::pair<Eigen::Vector3d, Eigen::Vector3d> plane_basis(const Eigen::Vector3d& n) {
  // Crossing n with the axis it leans on least keeps the product well away from zero length. For n
  // = (0,0,1) the axis is x, giving u = (0,1,0) and v = (-1,0,0).
  Eigen::Index axis = 0;
  n.cwiseAbs().minCoeff(&axis);
  const Eigen::Vector3d u = n.cross(Eigen::Vector3d::Unit(axis)).normalized();
  return {u, n.cross(u)};
}

}  // namespace

std::optional<CutResult> cut_mesh(const Mesh& mesh, Plane plane) {
  if (mesh.vertices.empty()) return std::nullopt;
  const std::vector<double> side = signed_distances(mesh, plane);
  CutResult out;
  std::vector<int> below_index(mesh.vertices.size(), -1);
  std::vector<int> above_index(mesh.vertices.size(), -1);
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    Mesh& target = side[i] < 0.0 ? out.below : out.above;
    (side[i] < 0.0 ? below_index : above_index)[i] = static_cast<int>(target.vertices.size());
    target.vertices.push_back(mesh.vertices[i]);
  }
  // Crossing points, one per cut edge, present in both sides: {below index, above index}.
  std::map<std::pair<int, int>, int> crossing_of_edge;
  std::vector<std::pair<int, int>> crossing;
  std::vector<Eigen::Vector3d> crossing_point;
  const auto crossing_id = [&](int a, int b) {
    // The key ignores direction, so two triangles sharing an edge get the same crossing point,
    // computed in the same vertex order. Without this the halves would have cracks along the cut.
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    const auto [it, inserted] = crossing_of_edge.try_emplace(key, static_cast<int>(crossing.size()));
    if (inserted) {
      // The two sides differ in sign, so the divisor is not zero. Distances -1 and 3 give t =
      // 0.25, a quarter of the way along the edge.
      const double t = side[key.first] / (side[key.first] - side[key.second]);
      const Eigen::Vector3d p = mesh.vertices[key.first] + t * (mesh.vertices[key.second] - mesh.vertices[key.first]);
      // The sizes are read before the point is appended, so they are the indices it is about to
      // get.
      crossing.emplace_back(static_cast<int>(out.below.vertices.size()), static_cast<int>(out.above.vertices.size()));
      crossing_point.push_back(p);
      out.below.vertices.push_back(p);
      out.above.vertices.push_back(p);
    }
    return it->second;
  };
  // Cap loop successor: the cap of `below` runs each cut boundary edge backwards.
  std::map<int, int> cap_next;
  for (std::size_t ti = 0; ti < mesh.triangles.size(); ++ti) {
    const Triangle& t = mesh.triangles[ti];
    // Pieces inherit the flag of their triangle, so caps from earlier cuts remain marked.
    const std::uint8_t flag = mesh.cap.empty() ? 0 : mesh.cap[ti];
    for (const bool below : {true, false}) {
      // The clipped polygon, each corner tagged with its crossing id (or -1).
      std::vector<std::pair<int, int>> polygon;
      for (int k = 0; k < 3; ++k) {
        const int v = t[k];
        const int w = t[(k + 1) % 3];
        // Walking the corners in order keeps the winding. With A below and B, C above, and
        // crossings X on AB and Y on CA, the below polygon is A, X, Y and the above polygon is X,
        // B, C, Y.
        if ((side[v] < 0.0) == below) polygon.emplace_back(below ? below_index[v] : above_index[v], -1);
        if ((side[v] < 0.0) != (side[w] < 0.0)) {
          const int c = crossing_id(v, w);
          polygon.emplace_back(below ? crossing[c].first : crossing[c].second, c);
        }
      }
      if (polygon.size() < 3) continue;
      Mesh& target = below ? out.below : out.above;
      // A triangle clipped by a plane is a convex triangle or quad: a fan keeps it.
      for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
        target.triangles.push_back({polygon[0].first, polygon[k].first, polygon[k + 1].first});
        target.cap.push_back(flag);
      }
      if (!below) continue;
      for (std::size_t k = 0; k < polygon.size(); ++k) {
        const auto& a = polygon[k];
        const auto& b = polygon[(k + 1) % polygon.size()];
        // Two neighbouring crossings form the edge lying in the plane. The surface runs it a to b,
        // so the cap must run it b to a for the edge to be used once in each direction. The below
        // side alone is recorded, as the above cap is its mirror.
        if (a.second >= 0 && b.second >= 0) cap_next[b.second] = a.second;
      }
    }
  }
  if (out.below.triangles.empty() || out.above.triangles.empty()) return std::nullopt;

  // Closed loops of the cut; an open chain (the input was not closed) gets no cap.
  std::vector<std::vector<int>> loops;
  std::vector<std::uint8_t> visited(crossing.size(), 0);
  for (const auto& [start, unused] : cap_next) {
    if (visited[start] != 0) continue;
    std::vector<int> loop;
    int current = start;
    while (visited[current] == 0) {
      visited[current] = 1;
      loop.push_back(current);
      const auto next = cap_next.find(current);
      if (next == cap_next.end()) break;
      current = next->second;
    }
    // The walk also stops at a missing successor or at a crossing visited earlier; only a return
    // to start proves the loop closed.
    if (current == start && loop.size() >= 3) loops.push_back(std::move(loop));
  }
  // Because u × v is the plane normal, a counter-clockwise triangle in these coordinates faces out
  // of the below half.
  const auto [u, v] = plane_basis(plane.normal);
  std::vector<Eigen::Vector2d> flat;
  flat.reserve(crossing_point.size());
  for (const Eigen::Vector3d& p : crossing_point) flat.emplace_back(p.dot(u), p.dot(v));
  for (const Triangle& c : triangulate_loops(flat, loops)) {
    out.below.triangles.push_back({crossing[c[0]].first, crossing[c[1]].first, crossing[c[2]].first});
    out.below.cap.push_back(1);
    // Swapping the last two corners turns the triangle over, so it faces out of the above half.
    out.above.triangles.push_back({crossing[c[0]].second, crossing[c[2]].second, crossing[c[1]].second});
    out.above.cap.push_back(1);
  }
  out.below = cleaned(out.below, 0.0);
  out.above = cleaned(out.above, 0.0);
  // Checked again because cleaning can remove the triangles that passed the first test.
  if (out.below.triangles.empty() || out.above.triangles.empty()) return std::nullopt;
  return out;
}

}  // namespace coacd
