/*
 * Turns a convex triangle mesh into a hull with bundled points, bundled planes, face lists and
 * mass properties. Each triangle is first oriented away from the vertex average and reduced to its
 * plane, area and signed volume; a second pass stores the faces and sums those values. The two
 * append functions extend the hull's counters and bundles in step, and they keep the padding rules
 * that the hull's queries depend on. Points go in before the vertex neighbours are built, because
 * appending points clears the climb data.
 */
#include <cmath>
#include <limits>

#include "phys_collision/shapes/convex_hull.hpp"
#include "convex_hull_tolerances.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;
using detail::cross3;
using detail::dot3;
using detail::length3;

using tolerances::AREA_EPSILON;
using tolerances::LOWEST;
using tolerances::MAX_POINTS;
using tolerances::VOLUME_EPSILON;

// Turns a sum of three vertices into their mean.
constexpr float ONE_THIRD = 1.0f / 3.0f;

/// One surviving mesh triangle, oriented outwards.
struct BuiltFace {
  // The offset is the unit normal dotted with the face centroid.
  FacePlane plane;
  std::array<std::uint32_t, 3> indices;
  float area;
  // Kept undivided, because the centre of mass sum uses it directly.
  Vector3f vertex_sum;
  // Negative when the origin lies on the outer side of the face, so the sum over a closed mesh
  // does not depend on where the origin is.
  float signed_volume;
};

/// Orients triangle (i0, i1, i2) away from the mesh centroid c:
///   n = (p1 − p0) × (p2 − p0), f = (p0 + p1 + p2)/3, flipped to (i0, i2, i1) when n·(f − c) < 0.
/// Its tetrahedron with the origin has signed volume p0·(p1 × p2)/6 (stored order).
/// Absent for a triangle of (near) zero area.
std::optional<BuiltFace> build_face(std::span<const Vector3f> vertices, std::uint32_t i0, std::uint32_t i1,
                                    std::uint32_t i2, const Vector3f& centroid) {
  const Vector3f& p0 = vertices[i0];
  const Vector3f& p1 = vertices[i1];
  const Vector3f& p2 = vertices[i2];
  Vector3f n = cross3(p1 - p0, p2 - p0);
  const float n_length = length3(n);
  // This length is twice the triangle's area; the test also protects the division by it below.
  if (n_length <= AREA_EPSILON) return std::nullopt;
  const Vector3f vertex_sum = p0 + p1 + p2;
  const Vector3f face_centroid = vertex_sum * ONE_THIRD;
  std::array<std::uint32_t, 3> stored{i0, i1, i2};
  // Swapping two corners reverses the cross product, so the indices and the normal have to flip
  // together.
  if (dot3(n, face_centroid - centroid) < 0.0f) {
    stored = {i0, i2, i1};
    n = -n;
  }
  const Vector3f unit = n / n_length;
  const Vector3f& q0 = vertices[stored[0]];
  const Vector3f& q1 = vertices[stored[1]];
  const Vector3f& q2 = vertices[stored[2]];
  return BuiltFace{FacePlane{face_centroid, unit, dot3(unit, face_centroid)}, stored, n_length / 2.0f, vertex_sum,
                   dot3(q0, cross3(q1, q2)) / 6.0f};
}

}  // namespace

std::optional<std::pair<ConvexHull, ConvexHullConstructState>> build_hull_from_convex_mesh(
    std::span<const Vector3f> vertices, std::span<const std::uint32_t> indices) {
  // Twelve indices are four triangles, the fewest that can close a solid.
  if (vertices.size() < 4 || indices.size() < 12 || indices.size() % 3 != 0) return std::nullopt;
  if (vertices.size() > MAX_POINTS) return std::nullopt;

  Vector3f sum = Vector3f::Zero();
  for (const Vector3f& v : vertices) sum += v;
  // The plain average of all vertices lies inside a convex solid, which is all the orientation
  // test needs.
  const Vector3f centroid = sum / static_cast<float>(vertices.size());

  std::vector<BuiltFace> faces;
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    const std::uint32_t i0 = indices[t];
    const std::uint32_t i1 = indices[t + 1];
    const std::uint32_t i2 = indices[t + 2];
    // An index out of range rejects the whole mesh, while a triangle of near zero area is merely
    // dropped.
    if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) return std::nullopt;
    if (auto face = build_face(vertices, i0, i1, i2, centroid)) faces.push_back(*face);
  }
  if (faces.empty()) return std::nullopt;

  ConvexHull hull;
  // Every vertex is kept, even one no face uses, so mesh indices stay valid as hull vertex
  // numbers.
  append_bundled_points(hull, vertices);
  std::vector<FacePlane> planes;
  planes.reserve(faces.size());
  float area = 0.0f;
  float volume = 0.0f;
  Vector3f moment = Vector3f::Zero();
  for (const BuiltFace& face : faces) {
    planes.push_back(face.plane);
    // Recorded before the face's indices are pushed, so it points at the first of them.
    hull.face_starts_.push_back(static_cast<std::uint32_t>(hull.face_vertex_indices_.size()));
    for (std::uint32_t k : face.indices) {
      // Vertex 13 becomes bundle 3, lane 1.
      hull.face_vertex_indices_.push_back({static_cast<std::uint16_t>(k / 4), static_cast<std::uint16_t>(k % 4)});
    }
    area += face.area;
    volume += face.signed_volume;
    moment += face.vertex_sum * face.signed_volume;
  }
  append_bundled_planes(hull, planes);
  hull.build_vertex_neighbours();

  // Each tetrahedron (origin, face) has its centroid at vertex_sum / 4, so the
  // centre of mass is Σ vertex_sum · V_face / (4 V).
  hull.surface_area_ = area;
  hull.volume_ = std::fabs(volume);
  ConvexHullConstructState state = ConvexHullConstructState::Success;
  // Dividing by a volume this small would throw the centre of mass far off, so the vertex average
  // stands in. The hull is still returned, and the state tells the caller.
  if (std::fabs(volume) <= VOLUME_EPSILON) {
    state = ConvexHullConstructState::VolumeTooSmall;
    hull.center_of_mass_ = centroid;
  } else {
    // Uses the signed volume, not the stored absolute one, so that its sign cancels against the
    // sign in moment.
    hull.center_of_mass_ = moment / (4.0f * volume);
  }
  return std::pair{std::move(hull), state};
}

void append_bundled_points(ConvexHull& hull, std::span<const Vector3f> vertices) {
  // New vertices lie on no face yet: support queries scan until the edges are rebuilt.
  hull.climb_records_.clear();
  hull.climb_places_.clear();
  hull.climb_start_places_.clear();
  hull.climb_start_bundles_.clear();
  for (const Vector3f& v : vertices) {
    const std::uint32_t k = hull.point_count_++;
    hull.widen_cube_supports(v);
    // Point 4 opens bundle 1 and fills all four lanes; point 5 then overwrites lanes 1 to 3,
    // leaving point 4 in lane 0.
    if (k % 4 == 0) hull.point_bundles_.emplace_back();
    PointBundle& bundle = hull.point_bundles_.back();
    // Fill this lane and, as padding, every later lane of the bundle.
    for (std::uint32_t lane = k % 4; lane < 4; ++lane) {
      bundle.x.set(lane, v.x());
      bundle.y.set(lane, v.y());
      bundle.z.set(lane, v.z());
    }
  }
}

// Writes each plane twice, into bundles of four and blocks of sixteen, and the two copies have to
// agree. Plane 18 goes to bundle 4, lane 2, and to block 1, slot 2.
void append_bundled_planes(ConvexHull& hull, std::span<const FacePlane> planes) {
  for (const FacePlane& p : planes) {
    const std::uint32_t k = hull.plane_count_++;
    if (k % 4 == 0) {
      PlaneBundle padding;
      // Marks all four lanes as padding until a real plane overwrites its offset; the containment
      // test skips lanes that still hold this value.
      padding.offset = wide::F32x4::splat(LOWEST);
      hull.bounding_planes_.push_back(padding);
    }
    if (k % 16 == 0) {
      NormalBlock padding{};
      padding.offset.fill(LOWEST);
      hull.normal_blocks_.push_back(padding);
    }
    PlaneBundle& bundle = hull.bounding_planes_.back();
    NormalBlock& normals = hull.normal_blocks_.back();
    const std::uint32_t lane = k % 4;
    bundle.centroid_x.set(lane, p.centroid.x());
    bundle.centroid_y.set(lane, p.centroid.y());
    bundle.centroid_z.set(lane, p.centroid.z());
    bundle.normal_x.set(lane, p.normal.x());
    bundle.normal_y.set(lane, p.normal.y());
    bundle.normal_z.set(lane, p.normal.z());
    bundle.offset.set(lane, p.offset);
    normals.normal_x[k % 16] = p.normal.x();
    normals.normal_y[k % 16] = p.normal.y();
    normals.normal_z[k % 16] = p.normal.z();
    normals.offset[k % 16] = p.offset;
  }
}

}  // namespace phys_collision::shapes::convex_hull
