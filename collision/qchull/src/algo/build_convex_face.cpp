// Quickhull growth: a tetrahedron from extreme points, then one furthest outside
// point at a time, each step replacing the faces it sees by a cone to their horizon.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "algo/data_tolerance.hpp"
#include "qchull/algo/quick_hull.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace qchull::algo::quick_hull {
namespace {

// Absolute distances in the units of the points: the first serves the horizon search and the
// merges, plane the choice of the fourth point, and outside the entry into an outside set.
struct Tolerances {
  double tolerance;
  double plane;
  double outside;
};

/// Indices of the points with minimum and maximum x, y, z; the first of equal extremes wins.
struct Extremes {
  std::array<std::size_t, 3> min{};
  std::array<std::size_t, 3> max{};
};

// Every index starts at 0, so the scan begins at point 1 and the caller must pass at least one
// point.
Extremes find_extremes(std::span<const Eigen::Vector3d> points) {
  Extremes found;
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      if (points[i][axis] < points[found.min[axis]][axis]) found.min[axis] = i;
      if (points[i][axis] > points[found.max[axis]][axis]) found.max[axis] = i;
    }
  }
  return found;
}

Tolerances tolerances(std::span<const Eigen::Vector3d> points, const Extremes& extremes,
                      const QuickHullOptions& options) {
  if (!options.auto_tolerance) return {options.tolerance, options.plane_tolerance, options.outside_tolerance};
  // t = (m + min(m·√3, s)·3·1.01)·2^−52 with m the largest and s the sum of the
  // per-axis magnitudes of the extreme coordinates.
  double m = 0.0;
  double s = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    // The larger absolute value of the two ends counts: x running from −3 to 2 gives 3.
    const double magnitude = tarven_utils::fmax(std::abs(points[extremes.min[axis]][axis]),
                                                std::abs(points[extremes.max[axis]][axis]));
    m = axis == 0 ? magnitude : tarven_utils::fmax(m, magnitude);
    s += magnitude;
  }
  const double t = data_tolerances::data_tolerance(m, s);
  // For m = 1 and s = 3 the formula gives t ≈ 6.25·2^−52 ≈ 1.4e-15, so the fourth point must lie
  // about 1.4e-13 off the plane and an outside point more than 2.8e-15 above a face.
  return {t, 100.0 * t, 2.0 * t};
}

// Signed height over the plane through the face's centre: positive on the outer side, because the
// normal points outward. It depends on normal and centre being up to date.
double distance_above(const Face& face, const Eigen::Vector3d& point) {
  return (point - face.center).dot(face.normal);
}

/// The face among `candidates` with the smallest height of `point` above those it is
/// strictly more than `outside_tolerance` above; ties keep the earlier face.
template <class Candidates>
std::optional<FaceKey> lowest_face_above(ConvexFinalFaces& mesh, const Candidates& candidates,
                                         const Eigen::Vector3d& point, double outside_tolerance) {
  std::optional<FaceKey> best;
  double best_distance = 0.0;
  for (const FaceKey key : candidates) {
    const Face& face = mesh.face(key);
    // The list of new faces is not trimmed while faces merge, so it can still name a deleted one,
    // which must not receive points.
    if (face.mark == FaceMark::Deleted) continue;
    const double distance = distance_above(face, point);
    // Heights of 0.3 and 0.1 above two faces select the second. When no face qualifies the result
    // is empty, and callers then drop the point as lying within the hull.
    if (distance > outside_tolerance && (!best || distance < best_distance)) {
      best = key;
      best_distance = distance;
    }
  }
  return best;
}

// Copies the keys first, so that callers can change the mesh without iterating over the slab at
// the same time.
std::vector<FaceKey> live_faces(const ConvexFinalFaces& mesh) {
  std::vector<FaceKey> keys;
  keys.reserve(mesh.faces.len());
  for (const auto entry : mesh.faces) keys.push_back(entry.id);
  return keys;
}

/// Keeps one loop of a horizon that came apart into several; the faces beyond the
/// dropped edges go with the visible region.
void keep_one_horizon_loop(ConvexFinalFaces& mesh, std::vector<HalfEdgeKey>& horizon, const Eigen::Vector3d& eye,
                           std::span<const Eigen::Vector3d> points) {
  const std::size_t count = horizon.size();
  // Chain number of each horizon edge, −1 while it belongs to none.
  std::vector<int> chain_of(count, -1);
  struct Chain {
    std::size_t first;
    std::size_t length;
  };
  std::vector<Chain> chains;
  // Each edge not yet in a chain starts one, which grows by the first free edge whose origin is
  // the current head. The edges 4→5, 5→6, 6→4, 7→8, 8→9, 9→7 give two chains of length 3.
  for (std::size_t start = 0; start < count; ++start) {
    if (chain_of[start] >= 0) continue;
    const int id = static_cast<int>(chains.size());
    chains.push_back({start, 1});
    chain_of[start] = id;
    std::size_t current = start;
    while (true) {
      const std::size_t head = mesh.edge(horizon[current]).head;
      std::optional<std::size_t> found;
      for (std::size_t k = 0; k < count; ++k) {
        if (chain_of[k] < 0 && mesh.edge(horizon[k]).origin == head) {
          found = k;
          break;
        }
      }
      // The chain ends here whether it closed or broke off; closure is not tested.
      if (!found) break;
      chain_of[*found] = id;
      ++chains.back().length;
      current = *found;
    }
  }
  std::optional<std::size_t> used;
  for (std::size_t c = 0; c < chains.size() && !used; ++c) {
    const HalfEdge& first = mesh.edge(horizon[chains[c].first]);
    // The cross product is the outward normal that the cone triangle on the chain's first edge
    // would get. The first chain where it points to the same side as the normal of the face owning
    // that edge is kept.
    const Eigen::Vector3d& normal = mesh.face(mesh.owner_of(horizon[chains[c].first])).normal;
    if (normal.dot((points[first.head] - eye).cross(points[first.origin] - eye)) > 0.0) used = c;
  }
  // With no such chain the longest is kept, and the later one among equals: lengths 3, 5, 5 select
  // the third.
  if (!used) {
    used = 0;
    for (std::size_t c = 1; c < chains.size(); ++c) {
      if (chains[c].length >= chains[*used].length) used = c;
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (chain_of[k] == static_cast<int>(*used)) continue;
    const FaceKey beyond = mesh.owner_of(mesh.twin_of(horizon[k]));
    // A face can border several dropped edges. Listing it once also keeps its half-edges from
    // being listed twice.
    if (std::find(mesh.faces_to_remove.begin(), mesh.faces_to_remove.end(), beyond) != mesh.faces_to_remove.end()) {
      continue;
    }
    mesh.faces_to_remove.push_back(beyond);
    const HalfEdgeKey start = mesh.face(beyond).edge;
    HalfEdgeKey walk = start;
    // Lists the whole loop of the face for removal; the walk ends only because next leads back to
    // the start.
    do {
      mesh.edges_to_remove.push_back(walk);
      walk = mesh.next_of(walk);
    } while (walk != start);
  }
  // Rebuild the horizon from the kept chain, head to origin.
  std::vector<HalfEdgeKey> kept{horizon[chains[*used].first]};
  std::vector<bool> taken(count, false);
  taken[chains[*used].first] = true;
  // Repeats the first walk within the kept chain. The edges must end up in consecutive order,
  // because the cone triangles are later paired as twins by their position in the horizon.
  while (kept.size() < chains[*used].length) {
    const std::size_t head = mesh.edge(kept.back()).head;
    bool extended = false;
    for (std::size_t k = 0; k < count; ++k) {
      if (!taken[k] && chain_of[k] == static_cast<int>(*used) && mesh.edge(horizon[k]).origin == head) {
        taken[k] = true;
        kept.push_back(horizon[k]);
        extended = true;
        break;
      }
    }
    if (!extended) break;
  }
  horizon = std::move(kept);
  if (horizon.empty()) tarven_utils::fault("horizon must not be empty");
}

// Compares each head with the origin of the following edge, wrapping from the last edge to the
// first.
bool horizon_is_one_loop(const ConvexFinalFaces& mesh, const std::vector<HalfEdgeKey>& horizon) {
  for (std::size_t k = 0; k < horizon.size(); ++k) {
    if (mesh.edge(horizon[k]).head != mesh.edge(horizon[(k + 1) % horizon.size()]).origin) return false;
  }
  return true;
}

}  // namespace

// Builds the first tetrahedron, files every other point under at most one face it lies above, then
// grows until no face has outside points. Each pass takes its eye out of the outside set and does
// not file it again. Degenerate can only be returned before the mesh exists; later exits are
// Complete, LimitHit or Failed.
FaceBuildResult build_convex_face(std::span<const Eigen::Vector3d> points, const QuickHullOptions& options) {
  if (points.size() < 4) return Degenerate{ConvexHullConstructState::PointCountLessThanFour};
  const Extremes extremes = find_extremes(points);
  const Tolerances tol = tolerances(points, extremes, options);

  // First edge: the farthest pair among the extreme points, in a fixed order.
  const std::size_t min_x = extremes.min[0], max_x = extremes.max[0];
  const std::size_t min_y = extremes.min[1], max_y = extremes.max[1];
  const std::size_t min_z = extremes.min[2], max_z = extremes.max[2];
  const std::array<std::array<std::size_t, 2>, 15> pairs{{{max_x, min_x},
                                                          {min_y, min_x},
                                                          {min_y, max_x},
                                                          {max_y, min_x},
                                                          {max_y, max_x},
                                                          {max_y, min_y},
                                                          {min_z, min_x},
                                                          {min_z, max_x},
                                                          {min_z, min_y},
                                                          {min_z, max_y},
                                                          {max_z, min_x},
                                                          {max_z, max_x},
                                                          {max_z, min_y},
                                                          {max_z, max_y},
                                                          {max_z, min_z}}};
  std::size_t v0 = 0;
  std::size_t v1 = 0;
  double best = 0.0;
  for (const auto& [a, b] : pairs) {
    const double distance = (points[a] - points[b]).norm();
    // The strict comparison keeps the earlier pair on a tie, so the order of the table decides
    // which edge the hull starts from.
    if (distance > best) {
      best = distance;
      v0 = a;
      v1 = b;
    }
  }
  // Both indices are still 0 when no pair is a positive distance apart, as when all points
  // coincide.
  if (v0 == v1) return Degenerate{ConvexHullConstructState::VolumeTooSmall};

  // Third point: farthest from the line v0 v1.
  const Eigen::Vector3d& p0 = points[v0];
  const Eigen::Vector3d direction = (points[v1] - p0).normalized();
  std::size_t v2 = 0;
  double best_line = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Foot of the perpendicular from the point to the line. With p0 at the origin and the
    // direction along x, the point (3, 4, 0) has its foot at (3, 0, 0) and the squared distance
    // 16.
    const Eigen::Vector3d foot = p0 + direction * (points[i] - p0).dot(direction);
    const double squared = (points[i] - foot).squaredNorm();
    if (squared > best_line) {
      best_line = squared;
      v2 = i;
    }
  }
  const Eigen::Vector3d a = points[v1] - p0;
  const Eigen::Vector3d b = points[v2] - p0;
  const Eigen::Vector3d ba = b.cross(a);
  // The norm is twice the area of the triangle, and the limit is absolute: collinear points fail,
  // but so does a right triangle with legs of 5e-5, which gives 2.5e-9. Passing this test also
  // keeps the division by the norm below away from zero.
  if (a.cross(b).norm() < 1e-8) return Degenerate{ConvexHullConstructState::VolumeTooSmall};
  // This is the outward normal of the loop v0, v1, v2 under the clockwise convention of Face.
  const Eigen::Vector3d n = ba / ba.norm();
  const double plane = n.dot(p0);

  // Fourth point: farthest from that plane.
  std::size_t v3 = 0;
  double best_plane = -std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == v0 || i == v1 || i == v2) continue;
    // The absolute value lets the fourth point lie on either side; the sign is settled when the
    // faces are wound.
    const double distance = std::abs(n.dot(points[i]) - plane);
    if (distance > best_plane) {
      best_plane = distance;
      v3 = i;
    }
  }
  if (best_plane < tol.plane) return Degenerate{ConvexHullConstructState::VolumeTooSmall};

  ConvexFinalFaces mesh;
  {
    const double d = n.dot(points[v3]) - plane;
    // The base must face away from v3. When v3 lies on the side n points to, the loop v0, v2, v1
    // has the normal −n; otherwise v0, v1, v2 keeps n. The other three triangles follow from the
    // same two names, so each of the six edges is run once in each direction.
    const std::size_t first = d > 0.0 ? v2 : v1;
    const std::size_t second = d > 0.0 ? v1 : v2;
    std::vector<HalfEdgeKey> created;
    for (const auto& [x, y, z] : std::array<std::array<std::size_t, 3>, 4>{
             {{v0, first, second}, {v0, v3, first}, {v0, second, v3}, {second, first, v3}}}) {
      const auto [face, ab, bc, ca] = mesh.init_triangle_face(points, x, y, z);
      created.insert(created.end(), {ab, bc, ca});
    }
    // Links half-edges that join the same two points in opposite directions; the twelve of them
    // form six pairs.
    for (const HalfEdgeKey key : created) {
      if (mesh.edge(key).twin) continue;
      for (const HalfEdgeKey other : created) {
        if (mesh.edge(other).origin == mesh.edge(key).head && mesh.edge(other).head == mesh.edge(key).origin) {
          mesh.edge(key).twin = other;
          mesh.edge(other).twin = key;
          break;
        }
      }
    }
    for (const FaceKey key : live_faces(mesh)) mesh.update_face(key, points);
  }

  // Initial outside sets.
  {
    const std::vector<FaceKey> initial = live_faces(mesh);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i == v0 || i == v1 || i == v2 || i == v3) continue;
      // A point above none of the four faces is inside the tetrahedron or within tolerance of it,
      // and is not looked at again.
      if (const auto face = lowest_face_above(mesh, initial, points[i], tol.outside)) {
        mesh.face(*face).outside.push_back(i);
      }
    }
  }

  std::vector<HalfEdgeKey> horizon;
  std::vector<FaceKey> new_faces;
  std::vector<std::size_t> unclaimed;
  while (true) {
    std::optional<FaceKey> chosen;
    // Takes the first face in slab order that still has outside points. If there is none, the hull
    // is complete.
    for (const auto entry : mesh.faces) {
      if (!entry.value.outside.empty()) {
        chosen = entry.id;
        break;
      }
    }
    if (!chosen) return Complete{std::move(mesh)};

    // Eye: the farthest outside point; among equal distances the one stored last.
    std::size_t eye = 0;
    {
      Face& face = mesh.face(*chosen);
      double farthest = -std::numeric_limits<double>::infinity();
      for (const std::size_t point : face.outside) {
        const double distance = distance_above(face, points[point]);
        if (distance >= farthest) {
          farthest = distance;
          eye = point;
        }
      }
      // Left in the set, the eye would be handed on with the other points once its face is
      // removed.
      std::erase(face.outside, eye);
    }
    // These lists describe a single step; keys left from the previous one would name faces and
    // edges already removed.
    horizon.clear();
    mesh.edges_to_remove.clear();
    mesh.faces_to_remove.clear();
    new_faces.clear();
    unclaimed.clear();

    if (!mesh.get_horizon_edges(*chosen, eye, points, mesh.face(*chosen).edge, horizon, tol.tolerance)) {
      return Failed{};
    }
    // Faces the eye sees are still in the slab here, so the limit applies to the count before
    // removal: with 10 faces, a horizon of 6 and a limit of 15 growth stops, even if the step
    // would end with fewer. The return comes before any cone triangle is added, so the mesh does
    // not include this eye.
    if (mesh.faces.len() + horizon.size() > options.max_faces) {
      return LimitHit{std::move(mesh), ConvexHullConstructState::FaceCountLimitHit};
    }
    // Two separate loops need at least two edges each, so a shorter horizon cannot have come
    // apart.
    if (horizon.size() >= 4 && !horizon_is_one_loop(mesh, horizon)) {
      keep_one_horizon_loop(mesh, horizon, points[eye], points);
    }
    // With a single edge, the pairing below would make two sides of the same triangle twins of
    // each other.
    if (horizon.size() < 2) tarven_utils::fault("horizon must have more than one edge");

    // Cone from the eye to every horizon edge, neighbours paired as twins.
    std::vector<std::pair<HalfEdgeKey, HalfEdgeKey>> cone_edges;
    for (const HalfEdgeKey edge : horizon) {
      // Both half-edges stay in the mesh, so their marks are cleared before the next horizon
      // search.
      mesh.edge(edge).crossed = false;
      mesh.edge(mesh.twin_of(edge)).crossed = false;
      const auto [face, eye_to_origin, head_to_eye] = mesh.create_triangle_face(eye, points, edge);
      new_faces.push_back(face);
      cone_edges.emplace_back(eye_to_origin, head_to_eye);
    }
    for (std::size_t k = 0; k < cone_edges.size(); ++k) {
      const HalfEdgeKey eye_to_origin = cone_edges[k].first;
      // The previous horizon edge ends where this one starts, so its head→eye side runs against
      // this eye→origin side. With three edges, triangle 0 pairs with triangle 2; adding the size
      // before subtracting 1 keeps the unsigned index from wrapping below zero.
      const HalfEdgeKey previous_head_to_eye = cone_edges[(k + cone_edges.size() - 1) % cone_edges.size()].second;
      mesh.edge(eye_to_origin).twin = previous_head_to_eye;
      mesh.edge(previous_head_to_eye).twin = eye_to_origin;
    }

    // Merge nearly coplanar or reflex neighbours of the new faces.
    for (const bool either_side : {false, true}) {
      // The first pass uses the larger-face test on active faces; the second applies the
      // either-side test only to those marked NonConvex.
      const FaceMark wanted = either_side ? FaceMark::NonConvex : FaceMark::Active;
      for (const FaceKey face : new_faces) {
        // The mark is read again after every merge, because a merge can change it. The loop also
        // ends once no neighbour is left to merge.
        while (mesh.face(face).mark == wanted) {
          const std::uint8_t merged = mesh.do_adjacent_merge(face, either_side, points, tol.tolerance);
          if (merged == kMergeFailed) return Failed{};
          if (merged == kNoMerge) break;
        }
      }
    }

    // Points of the removed faces go to the new faces.
    for (const FaceKey face : mesh.faces_to_remove) {
      // A listed key may no longer be in the slab; get_mut then gives null and the face is
      // skipped.
      if (Face* removed = mesh.faces.get_mut(face)) {
        unclaimed.insert(unclaimed.end(), removed->outside.begin(), removed->outside.end());
        removed->outside.clear();
      }
    }
    // Only the faces of this step are candidates, and a point above none of them is dropped for
    // good. Without this step before the removal below, the points would vanish along with their
    // faces.
    for (const std::size_t point : unclaimed) {
      if (const auto face = lowest_face_above(mesh, new_faces, points[point], tol.outside)) {
        mesh.face(*face).outside.push_back(point);
      }
    }

    // Removal comes last because the horizon edges, the merges and the transfer of points still
    // look up listed faces and edges.
    for (const FaceKey face : mesh.faces_to_remove) mesh.faces.remove(face);
    for (const HalfEdgeKey edge : mesh.edges_to_remove) mesh.half_edges.remove(edge);
    // A closed polyhedron has at least four faces, so fewer means the mesh has collapsed.
    if (mesh.faces.len() < 4) return Failed{};
    ++mesh.iterations;
  }
}

}  // namespace qchull::algo::quick_hull
