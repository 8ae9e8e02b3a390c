#include "phys_collision/collision_tasks/capsule_cuboid_tester.hpp"

#include <array>
#include <limits>

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::EPSILON;
using tester_basics::component;
using common::clamp;

namespace {

constexpr float HUGE_T = std::numeric_limits<float>::max();

Vec3x4 unit_axis(std::size_t axis) {
  const F32x4 zero;
  const F32x4 one = F32x4::splat(1.0f);
  return {axis == 0 ? one : zero, axis == 1 ? one : zero, axis == 2 ? one : zero};
}

/// The capsule in B's frame: centre c, unit axis a, p(t) = c + a·t for |t| ≤ half height.
struct Segment {
  Vec3x4 centre;
  Vec3x4 axis;
  F32x4 half_height;

  Vec3x4 at(F32x4 t) const { return centre + axis * t; }
};

/// The running shallowest candidate: normal n (box frame, from the box towards the
/// capsule), its depth without the radius, and the segment parameter of the best edge.
struct Best {
  Vec3x4 normal;
  F32x4 depth;
  F32x4 t;

  /// Takes (n, candidate_depth) in the lanes where it is strictly shallower; returns them.
  M32x4 take(const Vec3x4& n, F32x4 candidate_depth) {
    const M32x4 better = candidate_depth < depth;
    normal = select(better, n, normal);
    depth = select(better, candidate_depth, depth);
    return better;
  }
};

/// The box edge through corner K along axis i against the segment: closest points with
/// the facing-range clamps (edge of half length h_i in place of a second capsule), the
/// separating direction (v, else edge × axis, else the next box axis) turned towards
/// the capsule, and the depth Σ |n_j|·h_j − n·p_seg.
struct EdgeCandidate {
  Vec3x4 normal;
  F32x4 depth;
  F32x4 t;
};

EdgeCandidate edge_candidate(const Segment& segment, const Vec3x4& half, const Vec3x4& corner, std::size_t i) {
  const Vec3x4 direction = unit_axis(i);
  const F32x4 hi = component(half, i);
  const F32x4 hl = segment.half_height;
  Vec3x4 edge_centre = corner;
  (i == 0 ? edge_centre.x : i == 1 ? edge_centre.y : edge_centre.z) = F32x4();

  const Vec3x4 o = edge_centre - segment.centre;
  const F32x4 da = dot(segment.axis, o);
  const F32x4 db = component(o, i);
  const F32x4 e = component(segment.axis, i);  // axis · edge direction
  const F32x4 abs_e = abs(e);
  const F32x4 ta = (da - db * e) / max(1.0f - e * e, F32x4::splat(1e-15f));
  const F32x4 tb = e * ta - db;
  const F32x4 ta_clamped = clamp(ta, clamp(da - hi * abs_e, -hl, hl), clamp(da + hi * abs_e, -hl, hl));
  const F32x4 tb_clamped = clamp(tb, clamp(-hl * abs_e - db, -hi, hi), clamp(hl * abs_e - db, -hi, hi));
  const Vec3x4 p_seg = segment.at(ta_clamped);
  const Vec3x4 v = p_seg - (edge_centre + direction * tb_clamped);

  const Vec3x4 across = cross(direction, segment.axis);
  const F32x4 tiny = F32x4::splat(1e-10f);
  Vec3x4 n = select(dot(v, v) >= tiny, v, select(dot(across, across) >= tiny, across, unit_axis((i + 1) % 3)));
  n = select(dot(n, segment.centre) < F32x4(), -n, n);
  n = common::divide(n, sqrt(dot(n, n)));
  const F32x4 extent = abs(n.x) * half.x + abs(n.y) * half.y + abs(n.z) * half.z;
  return {n, extent - dot(n, p_seg), ta_clamped};
}

/// The t for which |q_u(t)| ≤ bound, q_u(t) = q0 + slope·t; all t or none when the
/// slope is below 1e-15.
struct SlabSpan {
  F32x4 lower;
  F32x4 upper;
};

SlabSpan slab(F32x4 q0, F32x4 slope, F32x4 bound) {
  const F32x4 huge = F32x4::splat(HUGE_T);
  const M32x4 flat = abs(slope) < F32x4::splat(1e-15f);
  const M32x4 inside = abs(q0) <= bound;
  const F32x4 t1 = (-bound - q0) / slope;
  const F32x4 t2 = (bound - q0) / slope;
  return {select(flat, select(inside, -huge, huge), min(t1, t2)),
          select(flat, select(inside, huge, -huge), max(t1, t2))};
}

}  // namespace

void PairWideTest<shapes::CapsuleWide, shapes::CuboidWide>::test(
    const shapes::CapsuleWide& a, const shapes::CuboidWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const Vec3x4 axis_world = common::Mat3x4::from_quaternion(context.orientation_a).col1;
  const Segment segment{rb.apply_transpose(-context.offset_b), rb.apply_transpose(axis_world), a.half_height};
  const Vec3x4& h = b.half_extents;
  const Vec3x4& c = segment.centre;
  const F32x4 hl = a.half_height;
  const F32x4 r = a.radius;
  const F32x4 zero;

  // The corner in the octant of the axis point nearest the box centre.
  const Vec3x4 nearest = segment.at(clamp(-dot(segment.axis, c), -hl, hl));
  const Vec3x4 corner{select(nearest.x < zero, -h.x, h.x), select(nearest.y < zero, -h.y, h.y),
                      select(nearest.z < zero, -h.z, h.z)};

  // The three edges through the corner, then the three faces facing the capsule.
  const EdgeCandidate first = edge_candidate(segment, h, corner, 0);
  Best best{first.normal, first.depth, first.t};
  for (std::size_t i = 1; i < 3; ++i) {
    const EdgeCandidate edge = edge_candidate(segment, h, corner, i);
    best.t = select(best.take(edge.normal, edge.depth), edge.t, best.t);
  }
  std::array<F32x4, 3> sign;
  for (std::size_t i = 0; i < 3; ++i) {
    const F32x4 ci = component(c, i);
    sign[i] = select(ci > zero, F32x4::splat(1.0f), F32x4::splat(-1.0f));
    const F32x4 depth = component(h, i) + hl * abs(component(segment.axis, i)) - abs(ci);
    best.take(unit_axis(i) * sign[i], depth);
  }
  const Vec3x4& n = best.normal;

  // The face the normal points out of most: x only when strictly ahead of both, then y over z.
  const F32x4 vx = n.x * sign[0];
  const F32x4 vy = n.y * sign[1];
  const F32x4 vz = n.z * sign[2];
  const M32x4 x_face = (vx > vy) & (vx > vz);
  const M32x4 y_face = ~x_face & (vy > vz);
  const auto by_face = [&](F32x4 on_x, F32x4 on_y, F32x4 on_z) {
    return select(x_face, on_x, select(y_face, on_y, on_z));
  };
  const F32x4 sign_f = by_face(sign[0], sign[1], sign[2]);
  const F32x4 h_f = by_face(h.x, h.y, h.z);
  const F32x4 c_f = by_face(c.x, c.y, c.z);
  const F32x4 a_f = by_face(segment.axis.x, segment.axis.y, segment.axis.z);
  const F32x4 n_f = by_face(n.x, n.y, n.z);
  const F32x4 facing = n_f * sign_f;
  // dist(t) = (sign_f·p_f(t) − h_f)/(n_f·sign_f): from the face plane to p(t) along n.
  const auto dist = [&](F32x4 t) { return (sign_f * (c_f + a_f * t) - h_f) / facing; };

  // Clip q(t) = p(t) − dist(t)·n to the face enlarged by tol, over the two other axes.
  const F32x4 tol = 0.001f * min(max(h.x, max(h.y, h.z)), max(hl, r));
  const F32x4 dist0 = (sign_f * c_f - h_f) / facing;
  const F32x4 dist_slope = sign_f * a_f / facing;
  F32x4 lower = -hl;
  F32x4 upper = hl;
  for (std::size_t u = 0; u < 3; ++u) {
    const M32x4 is_face = u == 0 ? x_face : u == 1 ? y_face : ~x_face & ~y_face;
    const F32x4 n_u = component(n, u);
    const SlabSpan range = slab(component(c, u) - dist0 * n_u, component(segment.axis, u) - dist_slope * n_u,
                                component(h, u) + tol);
    lower = select(is_face, lower, max(lower, range.lower));
    upper = select(is_face, upper, min(upper, range.upper));
  }
  const M32x4 clipped = lower <= upper;
  const std::array<F32x4, 2> t{select(clipped, min(lower, best.t), best.t), select(clipped, max(upper, best.t), best.t)};

  const Vec3x4 normal = rb.apply(n);
  const F32x4 min_depth = -context.speculative_margin;
  const M32x4 spread = t[1] - t[0] > hl * EPSILON;
  for (std::size_t k = 0; k < 2; ++k) {
    const F32x4 depth = r - dist(t[k]);
    const M32x4 exists = (depth >= min_depth) & (k == 0 ? M32x4::all_true() : spread);
    in_task::write_slot(manifold, k, axis_world * t[k] - normal * r, depth,
                        in_task::feature(static_cast<std::uint32_t>(k)), exists);
  }
  manifold.normal = normal;
}

}  // namespace phys_collision::collision_tasks::traits
