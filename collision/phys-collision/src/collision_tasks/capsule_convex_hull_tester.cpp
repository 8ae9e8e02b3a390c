/*
 * Collides four capsule and convex hull pairs at once, working in the hull's frame. A
 * minimum-depth search gives each lane a normal; the capsule's axis is then clipped against the
 * hull face that best represents it, and the two ends of the clipped range become contacts. Lanes
 * whose face is too steep to the normal get a single contact from the search instead. Results are
 * rotated out of the hull's frame at the end.
 */
#include "phys_collision/collision_tasks/capsule_convex_hull_tester.hpp"

#include <array>
#include <cmath>

#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using Eigen::Vector3f;
namespace steps = convex_hull_tester_steps;

void PairWideTest<shapes::CapsuleWide, shapes::ConvexHullWide>::test(
    const shapes::CapsuleWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const auto& container = steps::require_container(context.shape_container, "container must be Some");
  const common::Mat3x4 rotation_a = common::Mat3x4::from_quaternion(context.orientation_a);
  const steps::HullFrame frame = steps::hull_frame(b, context, container, "hull must exist");
  const common::Mat3x4 rotation = common::transpose_mul(frame.rotation_b, rotation_a);

  const F32x4 scale = min(a.radius, frame.size_b);
  const F32x4 margin = context.speculative_margin;
  const tootbird::RelativePose<common::Mat3x4> pose{frame.position_a, rotation};
  const auto config = steps::refiner_config(frame.active, margin, 1e-5f * scale, container, true);
  // The hull is passed first, so `witness_on_a` is a point on the hull, not on the capsule; the
  // depths below use it as a point of the face plane.
  const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(b, a, pose, frame.initial_normal, config);

  // Written as a negated comparison, so a lane with a NaN depth stays in.
  const M32x4 tested = frame.active & ~(-margin > refined.depth);
  if (!tested.any()) {
    manifold.contact_exists[0] = M32x4();
    manifold.contact_exists[1] = M32x4();
    return;
  }

  // Per lane: the clipped range as fractions, and the face plane for the depths.
  std::array<float, 4> num_min{}, num_max{};
  // Denominators of 1 make skipped lanes divide 0 by 1 rather than 0 by 0.
  std::array<float, 4> den_min{1, 1, 1, 1}, den_max{1, 1, 1, 1};
  Vec3x4 face_normal;
  M32x4 face_lanes;
  M32x4 fallback;
  const Vec3x4& axis = rotation.col1;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!tested.lane(lane)) continue;
    const auto& hull = steps::find_hull(container, b.ids[lane], "hull must be Some");
    const Vector3f n = refined.normal.lane(lane);
    const auto [face, f_n] = hull.pick_representative_face(n, refined.witness_on_a.lane(lane), 1e-3f * scale[lane]);
    // The depth formula divides by this dot product; at 0.1 or less (face normal about 84° or more
    // off) it would magnify errors tenfold or worse.
    if (std::fabs(detail::dot3(n, f_n)) <= 0.1f) {
      fallback.set(lane, true);
      continue;
    }
    face_lanes.set(lane, true);
    face_normal.set_lane(lane, f_n);
    const auto range =
        steps::select_range_on_segment_vs_hull_face(axis.lane(lane), frame.position_a.lane(lane), n, hull,
                                                    steps::face_entries(hull, face, "empty face"), a.half_height[lane]);
    num_min[lane] = range.num_min;
    den_min[lane] = range.den_min;
    num_max[lane] = range.num_max;
    den_max[lane] = range.den_max;
  }

  const F32x4 h = a.half_height;
  const std::array<F32x4, 2> t{common::clamp(F32x4(num_min[0], num_min[1], num_min[2], num_min[3]) /
                                                 F32x4(den_min[0], den_min[1], den_min[2], den_min[3]),
                                             -h, h),
                               common::clamp(F32x4(num_max[0], num_max[1], num_max[2], num_max[3]) /
                                                 F32x4(den_max[0], den_max[1], den_max[2], den_max[3]),
                                             -h, h)};
  const Vec3x4 normal = frame.rotation_b.apply(refined.normal);
  // λ_i = f_n·(w − q_i)/(f_n·n): how far below q_i, along −n, B's face plane lies.
  const F32x4 along = select(face_lanes, dot(face_normal, refined.normal), F32x4::splat(1.0f));
  for (std::size_t i = 0; i < 2; ++i) {
    const Vec3x4 q = frame.position_a + axis * t[i];
    // With radius 0.5, a face at y = 1 and both normals +y, an axis point at y = 1.4 gives 0.5 +
    // (1 − 1.4)/1 = 0.1.
    const F32x4 depth = a.radius + dot(face_normal, refined.witness_on_a - q) / along;
    // Relative to the capsule's centre, hence no `position_a`.
    manifold.offsets[i] = frame.rotation_b.apply(axis * t[i]) - normal * a.radius;
    manifold.depths[i] = depth;
    manifold.feature_ids[i] = {std::uint32_t(i), std::uint32_t(i), std::uint32_t(i), std::uint32_t(i)};
    manifold.contact_exists[i] = face_lanes & (depth >= -margin);
  }
  // A range shorter than a thousandth of the half height would give two nearly equal contacts, so
  // only the first is kept.
  manifold.contact_exists[1] = manifold.contact_exists[1] & (t[1] - t[0] > 1e-3f * h);
  manifold.normal = normal;

  // Must follow the loop, which writes both slots in all lanes and clears the fallback ones.
  if (fallback.any()) {
    const Vec3x4 single = steps::refined_contact_offset(frame, refined, normal, context.offset_b);
    steps::write_single_contact(manifold, fallback, single, refined.depth, margin, 2);
  }
}

}  // namespace phys_collision::collision_tasks::traits
