/*
 * Turns a point set into a finished hull: the mesh is grown, validated or replaced, then packed
 * into flat arrays. A mesh refers to its points by index, so compact must get the very set the
 * mesh was grown from, which for a rebuilt hull is the one stored beside it. Failed growth or
 * validation gives nullopt, while a fallback hull is returned with a state that tells why.
 */
#include <limits>

#include "qchull/algo/quick_hull.hpp"

namespace qchull::algo::quick_hull {
namespace {

ConvexHull compact(const ConvexFinalFaces& mesh, std::span<const Eigen::Vector3d> points,
                   ConvexHullConstructState state) {
  std::vector<bool> used(points.size(), false);
  for (const auto entry : mesh.faces) {
    HalfEdgeKey current = entry.value.edge;
    do {
      const HalfEdge& he = mesh.edge(current);
      used[he.origin] = true;
      used[he.head] = true;
      current = mesh.next_of(current);
    } while (current != entry.value.edge);
  }
  constexpr std::uint32_t kUnnumbered = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> number(points.size(), kUnnumbered);
  ConvexHull hull;
  // Numbers follow input order and skip unused points: if only 0, 2 and 5 are used, they become 0,
  // 1 and 2.
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!used[i]) continue;
    number[i] = static_cast<std::uint32_t>(hull.vertices.size());
    hull.vertices.push_back(points[i]);
  }

  double volume = 0.0;
  Eigen::Vector3d centroid_sum = Eigen::Vector3d::Zero();
  double area = 0.0;
  for (const auto entry : mesh.faces) {
    const Face& face = entry.value;
    // Written as a negation so that a NaN area is skipped too. The vertices of a skipped face stay
    // in the vertex list.
    if (!(face.double_area > 0.0)) continue;
    const std::size_t first = hull.indices.size();
    // Only starts are stored: a face ends where the next one begins, the last at indices.size().
    hull.face_starts.push_back(static_cast<std::uint32_t>(first));
    // The loop runs clockwise seen from outside: walking it backwards by the heads
    // lists the vertices counter-clockwise.
    const Eigen::Vector3d& q = points[mesh.edge(face.edge).origin];
    HalfEdgeKey current = face.edge;
    do {
      const HalfEdge& he = mesh.edge(current);
      hull.indices.push_back(number[he.head]);
      // Tetrahedron (0, Q, W, V): det(Q, W, V)/6 = −((Q × V)·W)/6.
      const Eigen::Vector3d& v = points[he.origin];
      const Eigen::Vector3d& w = points[he.head];
      // Edges touching q give zero, so an n-gon adds n − 2 tetrahedra. q = (1,0,0), v = (0,0,1), w
      // = (0,1,0) gives +1/6.
      const double tetra = -(q.cross(v).dot(w)) / 6.0;
      volume += tetra;
      centroid_sum += tetra * (q + v + w);
      current = mesh.prev_of(current);
    } while (current != face.edge);
    hull.normals.push_back(face.normal);
    hull.offsets.push_back(face.normal.dot(hull.vertices[hull.indices[first]]));
    area += face.double_area;
  }
  hull.volume = volume;
  // A tetrahedron with one corner at the origin has its centroid at (q + v + w) / 4, hence the 4.
  hull.center_of_mass = centroid_sum / (4.0 * volume);
  hull.double_area = area;
  hull.state = state;
  return hull;
}

}  // namespace

std::optional<ConvexHull> build_convex_hull(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options) {
  FaceBuildResult grown = build_convex_face(points, options);
  if (std::holds_alternative<Failed>(grown)) return std::nullopt;
  RebuildResult validated = validate_and_rebuild_if_needed(std::move(grown), points, options);
  if (auto* passed = std::get_if<Passed>(&validated)) {
    return compact(passed->mesh, points, ConvexHullConstructState::Success);
  }
  if (auto* rebuilt = std::get_if<Rebuilt>(&validated)) return compact(rebuilt->mesh, rebuilt->points, rebuilt->state);
  if (auto* unvalidated = std::get_if<Unvalidated>(&validated)) {
    return compact(unvalidated->mesh, points, unvalidated->state);
  }
  return std::nullopt;
}

}  // namespace qchull::algo::quick_hull
