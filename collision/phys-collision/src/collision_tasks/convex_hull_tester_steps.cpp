/*
 * Supplies the steps that hull pair tests share: finding hulls, setting up the depth search,
 * turning its result into one contact, and clipping a segment on a hull's face. A HullFrame places
 * shape A in B's stored frame, where B's vertices lie before their shift is added, and the search
 * and its witness points use that frame too. The way back to world axes adds the shift, rotates by
 * B and adds B's offset. No state is kept between calls, and a null container, an unknown id or an
 * empty face faults.
 */
#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"

#include <cmath>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::collision_tasks::convex_hull_tester_steps {

using namespace wide;
using Eigen::Vector3f;
using shapes::container::ShapeContainer;

const ShapeContainer& require_container(const ShapeContainer* container, const char* message) {
  if (container == nullptr) tarven_utils::fault(message);
  return *container;
}

const ConvexHull& find_hull(const ShapeContainer& container, shapes::ShapeId id, const char* message) {
  const auto* set = container.find_set<ConvexHull>();
  const ConvexHull* hull = set == nullptr ? nullptr : set->get(id);
  if (hull == nullptr) tarven_utils::fault(message);
  return *hull;
}

Vector3f face_vertex(const ConvexHull& hull, FaceVertexIndex entry) {
  tarven_utils::checked_index(entry.lane, 4);
  return hull.vertex(vertex_id(entry));
}

std::span<const FaceVertexIndex> face_entries(const ConvexHull& hull, std::uint32_t face, const char* empty_message) {
  const auto entries = hull.face_vertices(face);
  if (entries.empty()) tarven_utils::fault(empty_message);
  return entries;
}

// Mean of the three absolute offsets from the centre of mass to the first vertex: an offset of (3,
// 0, -6) gives 3. It depends on which vertex is stored first, so it serves to scale tolerances,
// not to measure the hull.
float size_estimate(const ConvexHull& hull) {
  // The first vertex is lane 0 of the first bundle, read in place (a pair asks eight).
  const auto& first = tarven_utils::at_checked(hull.point_bundles(), 0);
  const Vector3f& c = hull.center_of_mass();
  return (std::fabs(first.x[0] - c.x()) + std::fabs(first.y[0] - c.y()) + std::fabs(first.z[0] - c.z())) * 0.33333334f;
}

F32x4 size_estimates(const shapes::ConvexHullWide& hulls, const ShapeContainer& container, M32x4 active,
                     const char* message) {
  F32x4 sizes;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    // Inactive lanes are skipped because their ids need not resolve, and a lookup would fault.
    if (active.lane(lane)) sizes.set(lane, size_estimate(find_hull(container, hulls.ids[lane], message)));
  }
  return sizes;
}

HullFrame hull_frame(const shapes::ConvexHullWide& hulls, const traits::PairTestContext& context,
                     const ShapeContainer& container, const char* size_message) {
  HullFrame frame;
  frame.rotation_b = common::Mat3x4::from_quaternion(context.orientation_b);
  frame.shift = hulls.get_convexhull_shift_wide(&container, context.pair_count);
  // With B unrotated, offset_b (2, 0, 0) and shift (0.5, 0, 0), A sits at (-2.5, 0, 0); the first
  // normal then points from B's centre towards A, and is +X where the two coincide.
  frame.position_a = -tootbird::detail::rotate_inverse(context.orientation_b, context.offset_b) - frame.shift;
  const Vec3x4 towards_a = frame.position_a - hulls.get_center(&container, context.pair_count);
  frame.initial_normal = common::normalize_or(towards_a, 1e-8f, Vec3x4{F32x4::splat(1.0f), F32x4(), F32x4()});
  frame.active = common::lanes_below(context.pair_count);
  frame.size_b = size_estimates(hulls, container, frame.active, size_message);
  return frame;
}

tootbird::TootbirdConfig refiner_config(M32x4 active, F32x4 margin, F32x4 convergence_threshold,
                                        const ShapeContainer& container, bool damped_step,
                                        const std::optional<tootbird::StallCheck>& stall_check) {
  // Depth is negative across a gap, so the margin goes in negated, and the mask names the lanes to
  // leave out.
  return {stall_check, ~active, -margin, convergence_threshold, 25, &container, damped_step};
}

Vec3x4 refined_contact_offset(const HullFrame& frame, const tootbird::TootbirdResult& refined,
                              const Vec3x4& world_normal, const Vec3x4& offset_b) {
  // The witness lies on B's hull, since B is the search's first shape; stepping back by depth
  // along the normal puts the point on A's surface.
  return offset_b + frame.rotation_b.apply(frame.shift + refined.witness_on_a) - world_normal * refined.depth;
}

void write_single_contact(convex_contact_manifold::Convex4ContactManifoldWide& manifold, M32x4 lanes,
                          const Vec3x4& offset, F32x4 depth, F32x4 margin, std::size_t slots) {
  manifold.offsets[0] = select(lanes, offset, manifold.offsets[0]);
  manifold.depths[0] = select(lanes, depth, manifold.depths[0]);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (lanes.lane(lane)) manifold.feature_ids[0][lane] = 0;
  }
  // With a margin of 0.01 a depth of -0.005 still counts as a contact and -0.02 does not; lanes
  // outside the mask keep their flag.
  manifold.contact_exists[0] = (lanes & (depth >= -margin)) | (~lanes & manifold.contact_exists[0]);
  for (std::size_t slot = 1; slot < slots; ++slot)
    manifold.contact_exists[slot] = manifold.contact_exists[slot] & ~lanes;
}

std::pair<Vector3f, Vector3f> orthonormal_tangents(const Vector3f& n) {
  const float sigma = n.z() >= 0.0f ? 1.0f : -1.0f;
  // Sigma takes the sign of n.z, so the divisor is at least 1 in size even for n = (0, 0, -1). The
  // normal must have unit length.
  const float a = -1.0f / (sigma + n.z());
  const float b = n.x() * n.y() * a;
  return {Vector3f(1.0f + sigma * n.x() * n.x() * a, sigma * b, -sigma * n.x()),
          Vector3f(b, sigma + n.y() * n.y() * a, -n.y())};
}

// Clips the line point + t·direction by the planes through the face's edges. Each bound on t stays
// a fraction num/den, so nothing is divided here.
SegmentRange select_range_on_segment_vs_hull_face(const Vector3f& direction, const Vector3f& point,
                                                  const Vector3f& normal, const ConvexHull& hull,
                                                  std::span<const FaceVertexIndex> face_entries, float half_length) {
  if (face_entries.empty()) tarven_utils::fault("empty face");
  SegmentRange range;
  Vector3f previous = face_vertex(hull, face_entries.back());
  for (const FaceVertexIndex entry : face_entries) {
    const Vector3f current = face_vertex(hull, entry);
    const Vector3f edge = current - previous;
    const Vector3f side = detail::cross3(edge, normal);
    const float r = detail::dot3(direction, side);
    float s = detail::dot3(previous - point, side);
    const float r2 = r * r;
    const float e2 = detail::dot3(edge, edge);
    // Must come before the skips below, or the next edge would start at the wrong vertex.
    previous = current;
    if (r2 <= 1e-5f * e2) continue;
    // Fades the bound in, so that it does not jump as an edge turns away from the segment: r2/e2 =
    // 1.55e-4 gives w = 0.5, halfway between the edge's own bound and the segment's end at
    // half_length.
    if (r2 < 3e-4f * e2) {
      // 3448.2756 = 1/(3e-4 − 1e-5): full weight on the edge's own bound from 3e-4 up.
      const float w = std::fmin(std::fmax((r2 / e2 - 1e-5f) * 3448.2756f, 0.0f), 1.0f);
      s = w * s + (1.0f - w) * half_length * std::fabs(r);
    }
    if (r < 0.0f) {
      // Cross-multiplied form of s/r > num_min/den_min; both denominators are negative, so the
      // comparison keeps its direction.
      if (range.den_min * s > range.num_min * r) {
        range.num_min = s;
        range.den_min = r;
      }
    } else if (range.den_max * s < range.num_max * r) {
      range.num_max = s;
      range.den_max = r;
    }
  }
  return range;
}

}  // namespace phys_collision::collision_tasks::convex_hull_tester_steps
