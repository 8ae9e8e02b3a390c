/*
 * Keeps a hull as faces and directed half-edges in two keyed stores and supplies the steps that
 * grow it towards a new point. get_horizon_edges walks the faces the point can see and collects
 * the border around them; create_triangle_face turns one such border edge into a triangle with the
 * point. Obsolete faces and edges are only listed in faces_to_remove and edges_to_remove; nothing
 * here erases them, so their keys and links stay readable while the mesh is being rewired. The
 * checked accessors fault on a dead key or an unset link instead of returning null.
 */
#include "qchull/algo/convex_final_faces.hpp"

#include <algorithm>

#include "tarven_utils/fault.hpp"

namespace qchull::algo::quick_hull {
namespace {

// Sets the end points only. The ring links and the owner follow once the face has a key, and the
// twin is left to the caller.
HalfEdge unlinked(std::size_t origin, std::size_t head) {
  HalfEdge he;
  he.origin = origin;
  he.head = head;
  return he;
}

}  // namespace

const HalfEdge& ConvexFinalFaces::edge(HalfEdgeKey key) const {
  const HalfEdge* found = half_edges.get(key);
  if (found == nullptr) tarven_utils::fault("half-edge key is not live");
  return *found;
}

HalfEdge& ConvexFinalFaces::edge(HalfEdgeKey key) {
  HalfEdge* found = half_edges.get_mut(key);
  if (found == nullptr) tarven_utils::fault("half-edge key is not live");
  return *found;
}

const Face& ConvexFinalFaces::face(FaceKey key) const {
  const Face* found = faces.get(key);
  if (found == nullptr) tarven_utils::fault("face key is not live");
  return *found;
}

Face& ConvexFinalFaces::face(FaceKey key) {
  Face* found = faces.get_mut(key);
  if (found == nullptr) tarven_utils::fault("face key is not live");
  return *found;
}

HalfEdgeKey ConvexFinalFaces::next_of(HalfEdgeKey key) const {
  const auto& next = edge(key).next;
  if (!next) tarven_utils::fault("next must be set");
  return *next;
}

HalfEdgeKey ConvexFinalFaces::prev_of(HalfEdgeKey key) const {
  const auto& prev = edge(key).prev;
  if (!prev) tarven_utils::fault("prev must be set");
  return *prev;
}

HalfEdgeKey ConvexFinalFaces::twin_of(HalfEdgeKey key) const {
  const auto& twin = edge(key).twin;
  if (!twin) tarven_utils::fault("twin must be set");
  return *twin;
}

FaceKey ConvexFinalFaces::owner_of(HalfEdgeKey key) const {
  const auto& owner = edge(key).owner_face;
  if (!owner) tarven_utils::fault("owner face must be set");
  return *owner;
}

// The three points must not be collinear, because the normal is divided by the length of the cross
// product.
std::tuple<FaceKey, HalfEdgeKey, HalfEdgeKey, HalfEdgeKey> ConvexFinalFaces::init_triangle_face(
    std::span<const Eigen::Vector3d> points, std::size_t a, std::size_t b, std::size_t c) {
  const HalfEdgeKey ab = half_edges.insert(unlinked(a, b));
  const HalfEdgeKey bc = half_edges.insert(unlinked(b, c));
  const HalfEdgeKey ca = half_edges.insert(unlinked(c, a));
  // This operand order makes the loop a → b → c run clockwise seen from the side the normal points
  // to. With a = (0,0,0), b = (1,0,0), c = (0,1,0) the normal is (0,0,−1) and the doubled area 1.
  const Eigen::Vector3d cross = (points[c] - points[a]).cross(points[b] - points[a]);
  const double length = cross.norm();
  Face triangle;
  triangle.edge = ab;
  triangle.normal = cross / length;
  triangle.center = (points[a] + points[b] + points[c]) / 3.0;
  triangle.double_area = length;
  triangle.vertex_count = 3;
  const FaceKey key = faces.insert(std::move(triangle));
  const HalfEdgeKey loop[3] = {ab, bc, ca};
  for (int k = 0; k < 3; ++k) {
    HalfEdge& he = edge(loop[k]);
    // For k = 0, ab gets next bc and prev ca; (k + 2) % 3 is one step back without going negative.
    he.next = loop[(k + 1) % 3];
    he.prev = loop[(k + 2) % 3];
    he.owner_face = key;
  }
  return {key, ab, bc, ca};
}

// The horizon edge is reused, not copied: it keeps its key, end points and twin, and moves from
// the visible face to the new triangle. The two edges at the eye come back without twins, for the
// caller to pair with those of the adjoining triangles.
std::tuple<FaceKey, HalfEdgeKey, HalfEdgeKey> ConvexFinalFaces::create_triangle_face(
    std::size_t eye, std::span<const Eigen::Vector3d> points, HalfEdgeKey horizon_edge) {
  const std::size_t origin = edge(horizon_edge).origin;
  const std::size_t head = edge(horizon_edge).head;
  const Eigen::Vector3d& e = points[eye];
  const Eigen::Vector3d cross = (points[head] - e).cross(points[origin] - e);
  const double length = cross.norm();
  Face triangle;
  // A sliver's cross product is too short to give a direction. The borrowed normal has to be read
  // before the loop below changes the edge's owner, and it survives update_face, which applies the
  // same 1e-8 limit.
  if (length > 1e-8) {
    triangle.normal = cross / length;
    triangle.double_area = length;
  } else {
    // No normal of its own: keep the one of the visible face it replaces.
    triangle.normal = face(owner_of(horizon_edge)).normal;
    triangle.double_area = 0.0;
  }
  const HalfEdgeKey eye_to_origin = half_edges.insert(unlinked(eye, origin));
  const HalfEdgeKey head_to_eye = half_edges.insert(unlinked(head, eye));
  triangle.edge = horizon_edge;
  triangle.center = (e + points[origin] + points[head]) / 3.0;
  triangle.vertex_count = 3;
  const FaceKey key = faces.insert(std::move(triangle));
  const HalfEdgeKey loop[3] = {horizon_edge, head_to_eye, eye_to_origin};
  for (int k = 0; k < 3; ++k) {
    HalfEdge& he = edge(loop[k]);
    he.next = loop[(k + 1) % 3];
    he.prev = loop[(k + 2) % 3];
    he.owner_face = key;
  }
  update_face(key, points);
  return {key, eye_to_origin, head_to_eye};
}

// Depth-first walk over the faces the eye can see. The first face is taken as visible without a
// distance test. False means a dead key, an unset link or a loop that does not close; marks and
// list entries written up to then remain.
bool ConvexFinalFaces::get_horizon_edges(FaceKey face_key, std::size_t eye, std::span<const Eigen::Vector3d> points,
                                         HalfEdgeKey start_edge, std::vector<HalfEdgeKey>& horizon_edges,
                                         double tolerance) {
  Face* visible = faces.get_mut(face_key);
  if (visible == nullptr) return false;
  if (visible->visible) return true;
  if (half_edges.get(start_edge) == nullptr) return false;
  // Marked before its edges are walked, so that a face reached again through another edge returns
  // at once and the recursion ends.
  faces_to_remove.push_back(face_key);
  visible->visible = true;

  HalfEdgeKey current = start_edge;
  // A closed loop cannot hold more edges than the store, so more steps than this mean that the
  // links never lead back to start_edge.
  const std::size_t limit = half_edges.len();
  std::size_t steps = 0;
  do {
    const HalfEdge* he = half_edges.get(current);
    if (he == nullptr || !he->next || ++steps > limit) return false;
    const HalfEdgeKey following = *he->next;
    if (!he->crossed) {
      if (!he->twin) return false;
      const HalfEdgeKey twin = *he->twin;
      const HalfEdge* twin_edge = half_edges.get(twin);
      if (twin_edge == nullptr || !twin_edge->owner_face) return false;
      const FaceKey neighbour_key = *twin_edge->owner_face;
      const Face* neighbour = faces.get(neighbour_key);
      if (neighbour == nullptr) return false;
      // Positive on the outer side of the neighbour. With tolerance 0.01, a distance of 0.5
      // crosses into it, while exactly 0.01 leaves the edge on the horizon.
      const double distance = (points[eye] - neighbour->center).dot(neighbour->normal);
      if (tolerance < distance) {
        edges_to_remove.push_back(current);
        edges_to_remove.push_back(twin);
        // Both halves are flagged, so the recursion, which starts at the twin, does not step
        // straight back.
        half_edges.get_mut(current)->crossed = true;
        half_edges.get_mut(twin)->crossed = true;
        // Recursing before moving on to the following edge puts the neighbour's part of the border
        // in its place, which keeps the horizon in order around the visible region.
        if (!get_horizon_edges(neighbour_key, eye, points, twin, horizon_edges, tolerance)) return false;
      } else {
        horizon_edges.push_back(current);
      }
    }
    current = following;
  } while (current != start_edge);
  return true;
}

std::tuple<HalfEdgeKey, FaceKey, const Face*> ConvexFinalFaces::get_neighbour_face(HalfEdgeKey key) const {
  const HalfEdgeKey twin = twin_of(key);
  const FaceKey neighbour = owner_of(twin);
  return {twin, neighbour, &face(neighbour)};
}

std::tuple<HalfEdgeKey, FaceKey, Face*> ConvexFinalFaces::get_neighbour_face_mut(HalfEdgeKey key) {
  const HalfEdgeKey twin = twin_of(key);
  const FaceKey neighbour = owner_of(twin);
  return {twin, neighbour, &face(neighbour)};
}

// Signed height of the neighbour's centre over the plane of the edge's own face: negative where
// the two meet convexly, near zero where they are coplanar. Passing the twin instead swaps the
// roles of the faces.
double ConvexFinalFaces::opp_face_distance(HalfEdgeKey key) const {
  const Face& own = face(owner_of(key));
  const auto [twin, neighbour_key, neighbour] = get_neighbour_face(key);
  return (neighbour->center - own.center).dot(own.normal);
}

void ConvexFinalFaces::update_face(FaceKey key, std::span<const Eigen::Vector3d> points) {
  face(key).update_normal_and_center(half_edges, points);
}

// Linear search, so the cost of each call grows with the length of the list.
bool ConvexFinalFaces::is_listed_for_removal(HalfEdgeKey key) const {
  return std::find(edges_to_remove.begin(), edges_to_remove.end(), key) != edges_to_remove.end();
}

}  // namespace qchull::algo::quick_hull
