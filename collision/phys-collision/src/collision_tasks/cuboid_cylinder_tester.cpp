/*
 * Finds contacts between a cuboid A and a cylinder B for up to four pairs at once, working in B's
 * frame, where the cylinder's axis is y. A depth search supplies the normal from B to A, and the
 * cuboid face opposing it is chosen. The normal's y part then sends a lane down one of two paths:
 * the face outline clipped against a cap circle, or the cylinder's side line clipped against the
 * face. Both paths fill the same Contacts layout, which is merged by lane and turned into
 * world-oriented offsets from A's centre.
 */
#include "phys_collision/collision_tasks/cuboid_cylinder_tester.hpp"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/cuboid_face_init_config.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidates.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/interior_points.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::ONE;
using tester_basics::ZERO;
using convex_contact_manifold::U32x4;
using cuboid_cuboid_tester_helper::CuboidFaceInitConfig;
using manifold_candidate_helper::Candidates;
using manifold_candidate_helper::CandidateWide;

namespace {

/// The unit quaternion of each lane, or the identity where its squared length is not
/// positive or its inverse length not finite.
QuatX4 renormalized(const QuatX4& q) {
  const F32x4 length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  const F32x4 inv = 1.0f / sqrt(length2);
  const M32x4 usable = (length2 > ZERO) & (abs(inv) < F32x4::splat(INFINITY));
  return {select(usable, q.x * inv, ZERO), select(usable, q.y * inv, ZERO), select(usable, q.z * inv, ZERO),
          select(usable, q.w * inv, ONE)};
}

/// The cuboid face facing B: centre, outward normal, tangents and half sizes.
struct Face {
  Vec3x4 centre, normal, tangent_x, tangent_y;
  F32x4 half_x, half_y;
};

/// Among the cuboid's axes the one best aligned with n (x, then y, then z on ties),
/// turned to face B (against n), with the cylinder table's tangents; tangent_x turns
/// with the normal.
Face facing_face_frame(const common::Mat3x4& axes, const Vec3x4& half_extents, const Vec3x4& centre, const Vec3x4& n) {
  const F32x4 ax = abs(dot(n, axes.col0));
  const F32x4 ay = abs(dot(n, axes.col1));
  const F32x4 az = abs(dot(n, axes.col2));
  const M32x4 x_face = (ax >= ay) & (ax >= az);
  const M32x4 y_face = ~x_face & (ay >= az);
  constexpr CuboidFaceInitConfig config = CuboidFaceInitConfig::cuboid_cylinder();
  const auto tangents = config.get_x_y_tangent({axes.col0, axes.col1, axes.col2}, x_face, y_face);
  const auto half = config.get_half_span_xyz(half_extents, x_face, y_face);
  const Vec3x4 axis = select(x_face, axes.col0, select(y_face, axes.col1, axes.col2));
  // The outward normal must oppose n, which points from the cylinder to the cuboid. With n = +y
  // and the cuboid's y axis upright, the face is the lower one, half_n below the centre.
  const M32x4 flip = dot(n, axis) > ZERO;
  const Vec3x4 normal = select(flip, -axis, axis);
  return {centre + normal * half.half_n, normal, select(flip, -tangents.tangent_x, tangents.tangent_x),
          tangents.tangent_y, half.half_x, half.half_y};
}

/// Contacts of one lane set in B's frame.
struct Contacts {
  std::array<Vec3x4, 4> points{};
  std::array<F32x4, 4> depths{};
  std::array<U32x4, 4> ids{};
  // The side path sets slots 0 and 1 only, so slots 2 and 3 keep this initial value there.
  std::array<M32x4, 4> exists{};
};

/// (b − a) × (p − a) in cap coordinates (x, z).
F32x4 side_of(F32x4 ax, F32x4 az, F32x4 bx, F32x4 bz, F32x4 px, F32x4 pz) {
  return (bx - ax) * (pz - az) - (bz - az) * (px - ax);
}

/// Cap lanes: the face carried onto the cap facing A, clipped against the cap circle,
/// reduced to four contacts.
Contacts cap_contacts(const Face& face, const shapes::CylinderWide& cylinder, const Vec3x4& n, const Vec3x4& witness,
                      M32x4 active, F32x4 min_depth, F32x4 scale, std::size_t pair_count) {
  const F32x4 cap_y = select(n.y >= ZERO, cylinder.half_height, -cylinder.half_height);
  const Vec3x4 hx = face.tangent_x * face.half_x;
  const Vec3x4 hy = face.tangent_y * face.half_y;
  // The corners in loop order (−,−), (+,−), (+,+), (−,+), carried along n onto the cap.
  const std::array<Vec3x4, 4> corners{face.centre - hx - hy, face.centre + hx - hy, face.centre + hx + hy,
                                      face.centre - hx + hy};
  std::array<F32x4, 4> qx, qz;
  for (std::size_t k = 0; k < 4; ++k) {
    // Cap lanes have |n.y| above 0.707, so n.y can be divided by. With n = (0.6, 0.8, 0), cap_y =
    // 1 and a corner at (2, 1.4, 0), the factor is 0.5 and the corner lands at (1.7, 1, 0).
    const Vec3x4 carried = corners[k] - n * ((corners[k].y - cap_y) / n.y);
    qx[k] = carried.x;
    qz[k] = carried.z;
  }

  // Four edges add at most two candidates each and the interior points four more, which makes 12.
  // Ids follow the same split: 0 to 3 for entry points, 4 to 7 for exit points, 8 to 11 for
  // interior points.
  Candidates<12> candidates;
  const F32x4 r2 = cylinder.radius * cylinder.radius;
  for (std::size_t k = 0; k < 4; ++k) {
    // |P0 + σ·(P1 − P0)|² = rc²
    const std::size_t next = (k + 1) % 4;
    const F32x4 ex = qx[next] - qx[k];
    const F32x4 ez = qz[next] - qz[k];
    const F32x4 qa = max(ex * ex + ez * ez, F32x4::splat(2e-38f));
    const F32x4 qb = 2.0f * (qx[k] * ex + qz[k] * ez);
    const F32x4 qc = qx[k] * qx[k] + qz[k] * qz[k] - r2;
    const F32x4 discriminant = qb * qb - 4.0f * qa * qc;
    const M32x4 crosses = discriminant >= ZERO;
    const F32x4 root = sqrt(max(discriminant, ZERO));
    // For radius 1 and an edge from (−2, 0) to (2, 0), qa = 16, qb = −16, qc = 3 and root = 8, so
    // enter = 0.25 and leave = 0.75, the points x = −1 and x = 1.
    const F32x4 enter = common::clamp((-qb - root) / (2.0f * qa), ZERO, ONE);
    const F32x4 leave = common::clamp((-qb + root) / (2.0f * qa), ZERO, ONE);
    const auto id = static_cast<std::uint32_t>(k);
    // An edge that starts inside the circle has enter clamped to 0 and adds no start point,
    // because the edge before it ended there with leave = 1 and has already added that corner.
    candidates.add({qx[k] + ex * enter, qz[k] + ez * enter, {id, id, id, id}},
                   active & crosses & (enter > ZERO) & (leave > enter), pair_count);
    candidates.add({qx[k] + ex * leave, qz[k] + ez * leave, {id + 4, id + 4, id + 4, id + 4}},
                   active & crosses & (leave > ZERO), pair_count);
  }
  // An outline that surrounds the whole cap has no edge crossing: for a square of half size 5
  // around radius 1 the discriminant is 10000 − 19600 < 0. Such a lane gets its candidates only
  // from these points.
  const auto interior = manifold_candidate_helper::generate_interior_points(cylinder, n, witness);
  for (std::size_t j = 0; j < 4; ++j) {
    const F32x4 px = interior.x[j];
    const F32x4 pz = interior.z[j];
    // The outline may run either way round in (x, z), so a point is inside when it is on the same
    // side of the four edges, whichever side that is. A point on an edge line passes both tests.
    M32x4 left = M32x4::all_true();
    M32x4 right = M32x4::all_true();
    for (std::size_t k = 0; k < 4; ++k) {
      const std::size_t next = (k + 1) % 4;
      const F32x4 side = side_of(qx[k], qz[k], qx[next], qz[next], px, pz);
      left = left & (side >= ZERO);
      right = right & (side <= ZERO);
    }
    const auto id = static_cast<std::uint32_t>(8 + j);
    candidates.add({px, pz, {id, id, id, id}}, active & (left | right), pair_count);
  }

  // Entry (x, y) is the cap point x·x̂ + y·ẑ + cap_y·ŷ: the plane point is taken
  // relative to that origin.
  const Vec3x4 x_axis{ONE, ZERO, ZERO};
  const Vec3x4 z_axis{ZERO, ZERO, ONE};
  const Vec3x4 plane_point{face.centre.x, face.centre.y - cap_y, face.centre.z};
  const auto scan =
      candidates.calculate_depths_and_get_max_count({face.normal, plane_point, x_axis, z_axis}, n, pair_count, min_depth);
  Contacts contacts;
  candidates.reduce_by_make_max_area(min_depth, scale, contacts.exists, scan.scan_count, scan.counts);
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& entry = candidates.entries[k];
    contacts.points[k] = Vec3x4{entry.x, cap_y, entry.y};
    contacts.depths[k] = entry.depth;
    contacts.ids[k] = entry.feature_id;
  }
  return contacts;
}

/// The heights where the cylinder's side line (R.x, y, R.z) meets the slab of the face
/// between the planes through `edge ± offset` with normal σ = n × tangent; a slab
/// within about 1.15° of parallel to the line (σ.y²/|σ|² < 0.0004) does not clip it.
struct Range {
  F32x4 lower, upper;
};

Range slab_range(const Vec3x4& n, const Vec3x4& tangent, const Vec3x4& edge, const Vec3x4& offset, F32x4 rim_x,
                 F32x4 rim_z, F32x4 half_height) {
  // The slab planes contain both n and the tangent, so sigma is their normal, and height solves
  // sigma·(p − e) = 0 for p = (rim_x, y, rim_z). With n = +x and tangent +z, sigma is (0, −1, 0)
  // and the height is simply e.y.
  const Vec3x4 sigma = cross(n, tangent);
  const auto height = [&](const Vec3x4& e) {
    return e.y - (sigma.x * (rim_x - e.x) + sigma.z * (rim_z - e.z)) / sigma.y;
  };
  const M32x4 bounded = sigma.y != ZERO;
  const F32x4 ta = height(edge + offset);
  const F32x4 tb = height(edge - offset);
  // The limits stay finite where sigma.y is 0: w is 1 there, and 0·FLT_MAX is 0 in the blend
  // below, whereas 0·infinity would be NaN.
  const F32x4 low = select(bounded, min(ta, tb), F32x4::splat(-FLT_MAX));
  const F32x4 high = select(bounded, max(ta, tb), F32x4::splat(FLT_MAX));
  const F32x4 c2 = sigma.y * sigma.y / dot(sigma, sigma);
  // w falls from 1 at c2 = 0.0001 to 0 at 0.0004, so the limit fades in instead of jumping. At c2
  // = 0.00025 w is 0.5, and with half_height 1 and low = −0.2 the lower end is −0.6.
  const F32x4 w = common::clamp((0.0004f - c2) * 3333.3335f, ZERO, ONE);
  return {w * -half_height + (1.0f - w) * low, w * half_height + (1.0f - w) * high};
}

/// Side lanes: two points on the side line facing A, clipped by the face.
Contacts side_contacts(const Face& face, const shapes::CylinderWide& cylinder, const Vec3x4& n, F32x4 min_depth) {
  const F32x4 across = sqrt(n.x * n.x + n.z * n.z);
  // Scaling the x and z parts of n to the radius picks the side line nearest the cuboid. Side
  // lanes have |n.y| of at most about 0.707, so for a unit n across is no smaller than that.
  const F32x4 rim_x = cylinder.radius * n.x / across;
  const F32x4 rim_z = cylinder.radius * n.z / across;
  const F32x4& hc = cylinder.half_height;
  const Range along_x =
      slab_range(n, face.tangent_x, face.centre, face.tangent_y * face.half_y, rim_x, rim_z, hc);
  const Range along_y =
      slab_range(n, face.tangent_y, face.centre, face.tangent_x * face.half_x, rim_x, rim_z, hc);
  const F32x4 t0 = common::clamp(max(along_x.lower, along_y.lower), -hc, hc);
  const F32x4 t1 = common::clamp(min(along_x.upper, along_y.upper), -hc, hc);

  Contacts contacts;
  const F32x4 n_face = dot(n, face.normal);
  const std::array<F32x4, 2> heights{t0, t1};
  for (std::size_t k = 0; k < 2; ++k) {
    contacts.points[k] = Vec3x4{rim_x, heights[k], rim_z};
    contacts.depths[k] = dot(contacts.points[k] - face.centre, face.normal) / n_face;
    const auto id = static_cast<std::uint32_t>(k);
    contacts.ids[k] = {id, id, id, id};
  }
  // Contact 0 depends on depth alone and so survives where the clipped interval is empty or a
  // single point. Contact 1 also needs t1 > t0, which prevents a duplicate.
  contacts.exists[0] = contacts.depths[0] >= min_depth;
  contacts.exists[1] = (t1 > t0) & (contacts.depths[1] >= min_depth);
  return contacts;
}

}  // namespace

void PairWideTest<shapes::CuboidWide, shapes::CylinderWide>::test(
    const shapes::CuboidWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  common::require_pair_count_below(context.pair_count, std::uint64_t{1} << 32);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const Vec3x4 centre = rb.apply_transpose(-context.offset_b);
  const QuatX4 rotation = renormalized(common::conjugate_mul(context.orientation_b, context.orientation_a));
  const M32x4 lanes = common::lanes_below(context.pair_count);
  const F32x4 min_depth = -context.speculative_margin;

  const Vec3x4& h = a.half_extents;
  const F32x4 scale = min(max(h.x, max(h.y, h.z)), max(b.half_height, b.radius));
  const tootbird::TootbirdConfig config{std::nullopt, ~lanes, min_depth, scale * 1e-6f, 25, nullptr, false};
  // The search starts from the direction of the cuboid's centre, or from +y where the centres
  // nearly coincide and give no direction.
  const Vec3x4 initial = common::normalize_or(centre, 1e-10f, Vec3x4{ZERO, ONE, ZERO});
  const tootbird::TootbirdResult refined =
      tootbird::find_minimum_depth(b, a, tootbird::RelativePose<QuatX4>{centre, rotation}, initial, config);

  const M32x4 skipped = ~lanes | (refined.depth < min_depth);
  if (skipped.all()) {
    manifold.clear_exists();
    return;
  }

  const Vec3x4& n = refined.normal;
  const Face face = facing_face_frame(common::Mat3x4::from_quaternion(rotation), h, centre, n);
  // The threshold is cos 45° and keeps the divisor of either path away from zero: n.y for the cap,
  // the horizontal length of n for the side.
  const M32x4 cap = abs(n.y) > F32x4::splat(0.70710677f);
  const M32x4 cap_lanes = ~skipped & cap;
  const M32x4 side_lanes = ~skipped & ~cap;
  const Contacts on_cap = cap_lanes.any() ? cap_contacts(face, b, n, refined.witness_on_a, cap_lanes, min_depth,
                                                         scale, context.pair_count)
                                          : Contacts{};
  const Contacts on_side = side_lanes.any() ? side_contacts(face, b, n, min_depth) : Contacts{};

  const Vec3x4 normal = rb.apply(n);
  manifold.normal = normal;
  for (std::size_t k = 0; k < 4; ++k) {
    // Skipped lanes are merged too, with values that mean nothing. Only contact_exists, masked
    // with cap_lanes and side_lanes, tells which slots count.
    const Vec3x4 point = select(cap, on_cap.points[k], on_side.points[k]);
    const F32x4 depth = select(cap, on_cap.depths[k], on_side.depths[k]);
    // The point lies on the cylinder's surface in B's frame. Adding offset_b makes it relative to
    // A's centre, and subtracting normal·depth moves it onto the cuboid's face plane.
    manifold.offsets[k] = rb.apply(point) + context.offset_b - normal * depth;
    manifold.depths[k] = depth;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      manifold.feature_ids[k][lane] = cap.lane(lane) ? on_cap.ids[k][lane] : on_side.ids[k][lane];
    }
    manifold.contact_exists[k] = (cap_lanes & on_cap.exists[k]) | (side_lanes & on_side.exists[k]);
  }
}

}  // namespace phys_collision::collision_tasks::traits
