#pragma once

// Convex polyhedron collision shape.
//
// Vertices and face planes are stored four to a bundle (vertex k in lane k mod 4 of
// bundle k div 4) so that support, plane-distance and ray-plane computations handle
// four at a time. Padding lanes never change a result: the empty lanes of the last
// point bundle repeat the last vertex; the empty lanes of the last plane bundle have
// zero centroid and normal and the lowest finite offset −3.4028235e38.
//
// A face plane keeps its centroid f, unit outward normal n and offset n·f, so a point
// p lies outside the plane when n·p − offset > 0. Faces list their vertices
// counter-clockwise around the outward normal, each vertex as (bundle, lane).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/point_containment.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_geom/aabb3.hpp"
#include "phys_geom/convex_hull/construct_state.hpp"

namespace phys_collision::shapes::convex_hull {

// Construction states and errors belong to hull construction; `debug` gives the
// variant name, as messages print it.
using phys_geom::convex_hull::ConvexHullConstructError;
using phys_geom::convex_hull::ConvexHullConstructState;
using phys_geom::convex_hull::debug;

/// Four vertices.
struct PointBundle {
  wide::F32x4 x, y, z;
};

/// Four face planes.
struct PlaneBundle {
  wide::F32x4 centroid_x, centroid_y, centroid_z;
  wide::F32x4 normal_x, normal_y, normal_z;
  wide::F32x4 offset;
};

/// The unit normals and offsets of sixteen face planes (four plane bundles' lanes in turn):
/// what the face pick reads of the planes, each component's sixteen in one 64-byte line, so
/// that its pass over all faces reads them in packets of eight (AVX2) or four.
/// Planes past the hull's last are zero normals at offset LOWEST, as a bundle's spare lanes.
struct alignas(64) NormalBlock {
  std::array<float, 16> normal_x, normal_y, normal_z;
  std::array<float, 16> offset;
};

/// One entry of a hull's climb records: a point and a word. A vertex's record is its own
/// entry, whose word holds the vertex's index and edge count, then one entry a neighbour,
/// whose word is the place of that neighbour's record.
struct ClimbEntry {
  float x, y, z;
  std::uint32_t word;
};

/// A vertex of a face: lane `lane` of point bundle `bundle`.
struct FaceVertexIndex {
  std::uint16_t bundle = 0;
  std::uint16_t lane = 0;
};

/// One face plane before bundling.
struct FacePlane {
  Eigen::Vector3f centroid = Eigen::Vector3f::Zero();
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
  float offset = 0.0f;
};

class ConvexHull;

/// Builds a hull from a closed convex triangle mesh (three indices per triangle).
/// Absent when the mesh has fewer than 4 vertices or 12 indices, an index count that
/// is not a multiple of 3, an index out of range, no triangle of non-zero area, or
/// more vertices than 16-bit bundle indices can address (4 · 65536).
std::optional<std::pair<ConvexHull, ConvexHullConstructState>> build_hull_from_convex_mesh(
    std::span<const Eigen::Vector3f> vertices, std::span<const std::uint32_t> indices);

/// Appends vertices after the hull's last vertex, overwriting the padding lanes of
/// the last bundle first, and pads the new last bundle with the last vertex.
void append_bundled_points(ConvexHull& hull, std::span<const Eigen::Vector3f> vertices);

/// Appends face planes the same way; padding lanes get zero centroid and normal and
/// offset −3.4028235e38.
void append_bundled_planes(ConvexHull& hull, std::span<const FacePlane> planes);

class ConvexHull {
public:
  static constexpr std::uint64_t SET_KEY = container::CONVEX_HULL_SET_KEY;

  const std::vector<PointBundle>& point_bundles() const { return point_bundles_; }
  const std::vector<PlaneBundle>& bounding_planes() const { return bounding_planes_; }
  const std::vector<FaceVertexIndex>& face_vertex_indices() const { return face_vertex_indices_; }
  const std::vector<std::uint32_t>& face_starts() const { return face_starts_; }
  const std::optional<Eigen::Vector3f>& shift() const { return shift_; }
  /// Translation of the whole hull inside its shape frame.
  void set_shift(const std::optional<Eigen::Vector3f>& shift) { shift_ = shift; }
  const Eigen::Vector3f& center_of_mass() const { return center_of_mass_; }
  float volume() const { return volume_; }
  float surface_area() const { return surface_area_; }
  std::uint32_t point_count() const { return point_count_; }
  std::uint32_t face_count() const { return static_cast<std::uint32_t>(face_starts_.size()); }

  /// Vertex `index` (bundle index div 4, lane index mod 4), without the shift.
  Eigen::Vector3f vertex(std::uint32_t index) const;
  /// The (bundle, lane) entries of face `face`, from its start to the next face's.
  std::span<const FaceVertexIndex> face_vertices(std::uint32_t face) const;

  /// The vertex with the largest dot product with `direction` (no shift applied):
  /// per lane the first bundle with the largest value, then the lowest lane among
  /// the largest. Returns (bundle · 4 + lane, the vertex). A large built hull climbs
  /// its edges to the answer; others, and a climb that cannot settle it, scan.
  std::pair<std::uint32_t, Eigen::Vector3f> support_point_local_narrow(const Eigen::Vector3f& direction) const;

  /// The same answer, the climb starting from the better of vertices `start` and `kept`
  /// too (answers for nearby directions: a search's last query, the same query of the
  /// pair's last search) where they are vertices of this hull.
  std::pair<std::uint32_t, Eigen::Vector3f> support_point_local_narrow_from(
      const Eigen::Vector3f& direction, std::uint32_t start, std::uint32_t kept) const;

  /// The same answer from a scan over every vertex.
  std::pair<std::uint32_t, Eigen::Vector3f> support_point_by_scan(const Eigen::Vector3f& direction) const;

  /// max_v u·v (no shift) for u = (i − 1, j − 1, k − 1) at 9i + 3j + k: along the cube's
  /// face, edge and corner directions, unnormalised, and 0 for the zero direction at the
  /// centre (the lowest float before the first vertex). They bound every support
  /// (`convex_hull_support_bound.hpp`).
  const std::array<float, 27>& cube_supports() const { return cube_supports_; }

  /// The largest |x| + |y| + |z| of a vertex (no shift); 0 without vertices.
  float vertex_extent() const { return vertex_extent_; }

  /// The vertices joined to vertex `index` by a hull edge, ascending; empty for every
  /// vertex of a hull without faces or with a vertex on no face.
  std::vector<std::uint32_t> vertex_neighbours(std::uint32_t index) const;

  /// The face whose plane passes nearest `point` (within `tolerance`), among those
  /// the one whose normal points most along `direction`, among those one containing
  /// the point. Returns (face index, unit normal). Faces are visited in four lanes
  /// (lane k: faces k, k + 4, …), then lanes 1–3 against lane 0's choice, and a face
  /// replaces the choice when its distance is below by ε or more; within ε (3ε in a lane
  /// for the last rule) and better aligned; or as aligned (within 1.5e-6) and
  /// containing the point. So ties go to the last visited face containing the point.
  std::pair<std::uint32_t, Eigen::Vector3f> pick_representative_face(const Eigen::Vector3f& direction,
                                                                      const Eigen::Vector3f& point,
                                                                      float tolerance) const;

  /// Whether `point`, projected along the face normal, lies within face `face`
  /// (points on an edge count as inside).
  bool is_in_face_scalar(const Eigen::Vector3f& point, std::uint32_t face) const;

  /// Ray in the shape frame (the shift is undone first).
  std::optional<raycast::RayHit> raycast(const raycast::Ray& ray, bool discard_inside, float max_distance) const;

  /// Box over all vertex lanes, widened by 0.01 per side, moved by the shift.
  phys_geom::aabb3::Aabb3 compute_aabb() const;

  /// `Outside` when some face plane has signed distance ≥ threshold, else
  /// `OnBoundary` when some has |distance| < threshold, else `Inside`. No shift.
  PointContainment contains_point_with_threshold(const Eigen::Vector3f& point, float threshold) const;

  /// Hulls have no signed-distance query: always absent.
  std::optional<float> signed_distance_to_point(const Eigen::Vector3f& point) const;

  /// The hull set answers (0, 0) for every hull.
  std::pair<float, float> max_radius_and_max_angular_expansion() const { return {0.0f, 0.0f}; }

  float compute_volume() const { return volume_; }

private:
  friend std::optional<std::pair<ConvexHull, ConvexHullConstructState>> build_hull_from_convex_mesh(
      std::span<const Eigen::Vector3f>, std::span<const std::uint32_t>);
  friend void append_bundled_points(ConvexHull&, std::span<const Eigen::Vector3f>);
  friend void append_bundled_planes(ConvexHull&, std::span<const FacePlane>);
  friend std::optional<std::pair<ConvexHull, ConvexHullConstructState>> build_hull_from_convex_polygons(
      std::span<const Eigen::Vector3f>, std::span<const std::uint32_t>, std::span<const std::uint32_t>);

  static std::array<float, 27> filled_lowest();
  FacePlane plane(std::uint32_t face) const;
  /// The points of vertices `indices`, four to a bundle in their order, the last bundle's
  /// spare lanes repeating the last point.
  std::vector<PointBundle> bundled(std::span<const std::uint32_t> indices) const;
  /// Widens the cube's supports and the vertex extent to take in vertex `v`.
  void widen_cube_supports(const Eigen::Vector3f& v);
  /// Fills the climb records from the faces' edges (left empty when a vertex is on no
  /// face or has more edges than a record counts).
  void build_vertex_neighbours();
  /// Lays out the climb records of `neighbours` (vertex k's ascending from starts[k]) and
  /// the climb starts.
  void lay_out_climb_records(std::span<const std::uint32_t> starts, std::span<const std::uint32_t> neighbours);
  /// The climb of `support_point_local_narrow` from the best of `start`, `kept`
  /// (where they are vertices) and the climb starts; absent when it cannot settle the
  /// answer.
  std::optional<std::pair<std::uint32_t, Eigen::Vector3f>> support_point_by_climb(const Eigen::Vector3f& direction,
                                                                                  std::uint32_t start,
                                                                                  std::uint32_t kept) const;

  std::vector<PointBundle> point_bundles_;
  std::vector<PlaneBundle> bounding_planes_;
  // The normals and offsets of bounding_planes_ alone, for the face pick's pass over all.
  std::vector<NormalBlock> normal_blocks_;
  std::vector<FaceVertexIndex> face_vertex_indices_;
  std::vector<std::uint32_t> face_starts_;
  // Each vertex's record (`ClimbEntry`): a climb reads a vertex's point and its ring of
  // neighbours, with the places of their records, from one run of entries (the loads that
  // set the climb's pace).
  std::vector<ClimbEntry> climb_records_;
  // Vertex k's record starts at climb_records_[climb_places_[k]].
  std::vector<std::uint32_t> climb_places_;
  // The largest |x| + |y| + |z| of a vertex: it bounds the rounding of a support value.
  float vertex_extent_ = 0.0f;
  std::array<float, 27> cube_supports_ = filled_lowest();
  // Where a climb starts: the best of these for its direction (the supports of the
  // axes and the cube's diagonals, by the places of their records), a few edges from the
  // answer; and their points, bundled.
  std::vector<std::uint32_t> climb_start_places_;
  std::vector<PointBundle> climb_start_bundles_;
  std::optional<Eigen::Vector3f> shift_;
  Eigen::Vector3f center_of_mass_ = Eigen::Vector3f::Zero();
  float volume_ = 0.0f;
  float surface_area_ = 0.0f;
  std::uint32_t point_count_ = 0;
  std::uint32_t plane_count_ = 0;
};

/// The triangles of a hull's faces as fans: for face vertices q[0..m) it yields
/// (q[0], q[k], q[k−1]) for k = 2 … m−1.
class ConvexHullTriangleIter {
public:
  explicit ConvexHullTriangleIter(const ConvexHull& hull) : hull_(&hull) {}
  std::optional<std::array<Eigen::Vector3f, 3>> next();

private:
  const ConvexHull* hull_;
  std::uint32_t face_ = 0;
  std::uint32_t fan_ = 2;
};

}  // namespace phys_collision::shapes::convex_hull
