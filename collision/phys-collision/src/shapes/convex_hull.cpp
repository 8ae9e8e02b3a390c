/*
 * Answers vertex, face, support, bounds and containment queries on a convex hull, and walks its
 * faces as triangles. Points and planes are stored in bundles of four lanes, so number n lives in
 * bundle n / 4, lane n % 4. Unused point lanes repeat a real vertex, while unused plane lanes
 * carry the lowest offset and must be masked out. Support queries climb from vertex to vertex when
 * climb records exist and otherwise scan every bundle.
 */
#include "phys_collision/shapes/convex_hull.hpp"

#include <limits>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"
#include "convex_hull_tolerances.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;
using wide::F32x4;
using wide::M32x4;

using tolerances::LOWEST;
// Added on each side of the box, so even a flat hull gets a box 0.02 thick.
constexpr float BOUNDS_MARGIN = 0.01f;

Vector3f lane_of(F32x4 x, F32x4 y, F32x4 z, std::size_t lane) { return {x[lane], y[lane], z[lane]}; }

}  // namespace

Vector3f ConvexHull::vertex(std::uint32_t index) const {
  const PointBundle& b = tarven_utils::at_checked(point_bundles_, index / 4);
  return lane_of(b.x, b.y, b.z, index % 4);
}

std::span<const FaceVertexIndex> ConvexHull::face_vertices(std::uint32_t face) const {
  const std::size_t begin = tarven_utils::at_checked(face_starts_, face);
  // Only the start of each face is stored, so the last face ends where the index list ends. With
  // starts {0, 3, 6} and 9 indices, face 2 covers entries 6 to 8.
  const std::size_t end = face + 1 < face_starts_.size() ? face_starts_[face + 1] : face_vertex_indices_.size();
  return std::span(face_vertex_indices_).subspan(begin, end - begin);
}

FacePlane ConvexHull::plane(std::uint32_t face) const {
  const PlaneBundle& b = tarven_utils::at_checked(bounding_planes_, face / 4);
  const std::size_t lane = face % 4;
  return {lane_of(b.centroid_x, b.centroid_y, b.centroid_z, lane), lane_of(b.normal_x, b.normal_y, b.normal_z, lane),
          b.offset[lane]};
}

std::pair<std::uint32_t, Vector3f> ConvexHull::support_point_local_narrow(const Vector3f& direction) const {
  // Passes point_count_, one past the last vertex number, for both start and kept.
  return support_point_local_narrow_from(direction, point_count_, point_count_);
}

std::pair<std::uint32_t, Vector3f> ConvexHull::support_point_local_narrow_from(const Vector3f& direction,
                                                                               std::uint32_t start,
                                                                               std::uint32_t kept) const {
  // Appending points clears the climb records, so this test also sends a hull with outdated edges
  // to the scan. A climb that returns nothing falls back to the scan too.
  if (point_count_ >= tolerances::CLIMB_MIN_POINTS && !climb_records_.empty()) {
    if (const auto climbed = support_point_by_climb(direction, start, kept)) return *climbed;
  }
  return support_point_by_scan(direction);
}

std::pair<std::uint32_t, Vector3f> ConvexHull::support_point_by_scan(const Vector3f& direction) const {
  // Bundle 0 is read unchecked below to seed the search, so it has to exist.
  tarven_utils::checked_index(0, point_bundles_.size());
  const F32x4 dx = F32x4::splat(direction.x());
  const F32x4 dy = F32x4::splat(direction.y());
  const F32x4 dz = F32x4::splat(direction.z());
  const auto dots = [&](const PointBundle& b) { return b.x * dx + b.y * dy + b.z * dz; };

  // Per lane: the first bundle with the largest dot product (later ones replace only
  // when strictly greater).
  F32x4 best = dots(point_bundles_[0]);
  // Zeros match the seed, since every lane's first best comes from bundle 0.
  std::array<std::uint32_t, 4> best_bundle{};
  for (std::uint32_t i = 1; i < point_bundles_.size(); ++i) {
    const F32x4 value = dots(point_bundles_[i]);
    const M32x4 greater = value > best;
    best = wide::select(greater, value, best);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (greater.lane(lane)) best_bundle[lane] = i;
    }
  }
  // Across lanes the lowest lane wins ties, so a padding lane never beats the real
  // vertex it repeats.
  std::size_t lane = 0;
  for (std::size_t l = 1; l < 4; ++l) {
    if (best[l] > best[lane]) lane = l;
  }
  // Undoes the bundle split: lane 2 of bundle 3 is vertex 14. With five points, vertex 4 fills all
  // of bundle 1; lane 0 wins that tie and gives 4, a real vertex number.
  const std::uint32_t index = best_bundle[lane] * 4 + static_cast<std::uint32_t>(lane);
  const PointBundle& b = point_bundles_[best_bundle[lane]];
  return {index, lane_of(b.x, b.y, b.z, lane)};
}

phys_geom::aabb3::Aabb3 ConvexHull::compute_aabb() const {
  using tarven_utils::fmax;
  using tarven_utils::fmin;
  Vector3f lo = Vector3f::Constant(std::numeric_limits<float>::max());
  Vector3f hi = Vector3f::Constant(LOWEST);
  // Padding lanes need no mask here, because a repeated vertex cannot widen the box.
  for (const PointBundle& b : point_bundles_) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Vector3f p = lane_of(b.x, b.y, b.z, lane);
      for (int k = 0; k < 3; ++k) {
        lo[k] = fmin(lo[k], p[k]);
        hi[k] = fmax(hi[k], p[k]);
      }
    }
  }
  phys_geom::aabb3::Aabb3 box{lo - Vector3f::Constant(BOUNDS_MARGIN), hi + Vector3f::Constant(BOUNDS_MARGIN)};
  // Both corners move by the same amount, so the shift keeps the box's size.
  if (shift_) {
    box.min += *shift_;
    box.max += *shift_;
  }
  return box;
}

// Signed plane distance s_f = n_f·p − |n_f|²·offset_f (equal to n_f·p − offset_f for a
// unit normal). Padding lanes, recognised by the lowest offset, take no part.
PointContainment ConvexHull::contains_point_with_threshold(const Vector3f& point, float threshold) const {
  const F32x4 px = F32x4::splat(point.x());
  const F32x4 py = F32x4::splat(point.y());
  const F32x4 pz = F32x4::splat(point.z());
  const F32x4 tau = F32x4::splat(threshold);
  bool on_boundary = false;
  for (const PlaneBundle& b : bounding_planes_) {
    const F32x4 nn = b.normal_x * b.normal_x + b.normal_y * b.normal_y + b.normal_z * b.normal_z;
    const F32x4 s = (b.normal_x * px + b.normal_y * py + b.normal_z * pz) - nn * b.offset;
    // Exact comparison works because append_bundled_planes writes this same constant into the
    // padding lanes.
    const M32x4 real = b.offset != F32x4::splat(LOWEST);
    // One plane is enough to prove the point outside, but a boundary result has to wait for the
    // remaining planes. With threshold 0.1, s = 0.1 on some plane is Outside, s = 0.05 at most is
    // OnBoundary, and s ≤ −0.1 on every plane is Inside.
    if ((real & (s >= tau)).any()) return PointContainment::Outside;
    on_boundary = on_boundary || (real & (wide::abs(s) < tau)).any();
  }
  return on_boundary ? PointContainment::OnBoundary : PointContainment::Inside;
}

std::optional<float> ConvexHull::signed_distance_to_point(const Vector3f&) const { return std::nullopt; }

// Yields one triangle per call, fanned around the face's first vertex and keeping its place in
// face_ and fan_. A face with vertices 0 to 3 gives (0, 2, 1) and then (0, 3, 2), the reverse of
// the stored order. A face with fewer than three vertices gives none.
std::optional<std::array<Vector3f, 3>> ConvexHullTriangleIter::next() {
  while (face_ < hull_->face_count()) {
    const auto face = hull_->face_vertices(face_);
    if (fan_ >= face.size()) {
      ++face_;
      fan_ = 2;
      continue;
    }
    const auto at = [&](std::size_t k) { return hull_->vertex(face[k].bundle * 4u + face[k].lane); };
    std::array<Vector3f, 3> triangle{at(0), at(fan_), at(fan_ - 1)};
    ++fan_;
    return triangle;
  }
  return std::nullopt;
}

}  // namespace phys_collision::shapes::convex_hull
