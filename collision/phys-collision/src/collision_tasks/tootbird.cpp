#include "phys_collision/collision_tasks/tootbird.hpp"

#include <cmath>

#include "collision_tasks/in_task/wide_rotation.hpp"

namespace phys_collision::collision_tasks::tootbird {

using namespace wide;

namespace detail {

Vec3x4 rotate(const QuatX4& q, const Vec3x4& v) { return in_task::rotate(q, v); }
Vec3x4 rotate_inverse(const QuatX4& q, const Vec3x4& v) { return in_task::rotate_inverse(q, v); }

Vec3x4 unit_or_up(const Vec3x4& n) {
  const F32x4 len2 = dot(n, n);
  const F32x4 inv = 1.0f / sqrt(len2);
  const M32x4 usable = (len2 > F32x4()) & (abs(inv) < F32x4::splat(INFINITY));
  return select(usable, n * inv, Vec3x4{F32x4(), F32x4::splat(1.0f), F32x4()});
}

void count_stalls(const StallCheck& stall, F32x4 threshold, F32x4 previous_best, F32x4 best,
                  std::array<std::uint32_t, 4>& counters, M32x4& done) {
  const M32x4 stalled = ~done & (best > stall.stall_depth) & (abs(previous_best - best) <= threshold);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    counters[lane] = stalled.lane(lane) ? counters[lane] + 1 : 0;
    if (counters[lane] >= stall.stall_iterations) done.set(lane, true);
  }
}

Vec3x4 witness(const TootbirdSimplex& s) {
  const Vec3x4 sum = s.a.support_on_a * s.a.weight + s.b.support_on_a * s.b.weight + s.c.support_on_a * s.c.weight;
  return common::divide(sum, s.weight_denominator);
}

void record_state(const Vec3x4& normal, const BestEstimate& best, const TootbirdSimplex& simplex,
                  SearchCycleWatch::State& state) {
  std::size_t k = 0;
  const auto put = [&](F32x4 packet) { state[k++] = packet_bits(packet); };
  const auto put_vector = [&](const Vec3x4& v) {
    put(v.x);
    put(v.y);
    put(v.z);
  };
  put_vector(normal);
  put_vector(best.best_normal);
  put(best.best_depth);
  for (const SimplexVertex* v : {&simplex.a, &simplex.b, &simplex.c}) {
    put_vector(v->support);
    put_vector(v->support_on_a);
    put(v->weight);
    state[k++] = v->exists.v;
  }
  put(simplex.weight_denominator);
}

}  // namespace detail

namespace {

void assign(SimplexVertex& vertex, M32x4 where, const Vec3x4& support, const Vec3x4& support_on_a) {
  vertex.support = select(where, support, vertex.support);
  vertex.support_on_a = select(where, support_on_a, vertex.support_on_a);
}

/// Puts the sample into the simplex in the lanes not done. Without a sample the empty
/// slots take copies of a; into a simplex with an empty slot the sample fills every
/// empty slot; a full simplex replaces the vertex that keeps the target T on the
/// inner side of the new triangle: with n = (B − A) × (A − C), m = n × (s − T) and
/// s_X = (s − X)·m, A when s_C < 0 ≤ s_B, else B when s_A < 0 ≤ s_C, else C.
void insert_sample(const SupportSample& sample, const Vec3x4& target, M32x4 active, TootbirdSimplex& simplex) {
  SimplexVertex& a = simplex.a;
  SimplexVertex& b = simplex.b;
  SimplexVertex& c = simplex.c;
  if (!sample.has_support) {
    for (SimplexVertex* v : {&b, &c}) assign(*v, active & ~v->exists, a.support, a.support_on_a);
  } else {
    const M32x4 full = a.exists & b.exists & c.exists;
    const M32x4 filling = active & ~full;
    for (SimplexVertex* v : {&a, &b, &c}) assign(*v, filling & ~v->exists, sample.support, sample.support_on_a);

    const Vec3x4 &pa = a.support, &pb = b.support, &pc = c.support, &s = sample.support;
    const Vec3x4 n = cross(pb - pa, pa - pc);
    const Vec3x4 m = cross(n, s - target);
    const F32x4 sa = dot(s - pa, m);
    const F32x4 sb = dot(s - pb, m);
    const F32x4 sc = dot(s - pc, m);
    const M32x4 replacing = active & full;
    const M32x4 replace_a = replacing & (sc < F32x4()) & (sb >= F32x4());
    const M32x4 replace_b = replacing & ~replace_a & (sc >= F32x4()) & (sa < F32x4());
    const M32x4 replace_c = replacing & ~replace_a & ~replace_b;
    assign(a, replace_a, s, sample.support_on_a);
    assign(b, replace_b, s, sample.support_on_a);
    assign(c, replace_c, s, sample.support_on_a);
  }
  for (SimplexVertex* v : {&a, &b, &c}) v->exists = v->exists | active;
}

/// Lane-wise `where ? if_set : if_clear` on masks.
M32x4 select_mask(M32x4 where, M32x4 if_set, M32x4 if_clear) { return (where & if_set) | (~where & if_clear); }

/// clamp(t, 0, 1) with a NaN parameter (a zero-length edge) mapped to 0.
F32x4 unit_clamp(F32x4 t) {
  return select(t > F32x4(), select(t < F32x4::splat(1.0f), t, F32x4::splat(1.0f)), F32x4());
}

/// The point of edge from → to closest to T: parameter t and squared distance to T.
struct EdgeClosest {
  F32x4 t;
  Vec3x4 point;
  F32x4 distance2;
};

EdgeClosest edge_closest(const Vec3x4& from, const Vec3x4& to, const Vec3x4& target, F32x4 length2) {
  const Vec3x4 e = to - from;
  const F32x4 t = unit_clamp(dot(target - from, e) / length2);
  const Vec3x4 p = from + e * t;
  const Vec3x4 gap = target - p;
  return {t, p, dot(gap, gap)};
}

}  // namespace

void next_normal_and_simplex(const SupportSample& sample, F32x4 convergence_threshold, const BestEstimate& best,
                             M32x4& done_lanes, Vec3x4& next_normal, TootbirdSimplex& simplex, bool damped_step) {
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);

  // Search target and convergence distance θ (grown by the separation when the best
  // depth is not positive).
  const Vec3x4 target = best.best_normal * max(best.best_depth, zero);
  const F32x4 theta =
      select(best.best_depth <= zero, convergence_threshold - best.best_depth, convergence_threshold);
  const F32x4 theta2 = theta * theta;

  const M32x4 active = ~done_lanes;
  insert_sample(sample, target, active, simplex);
  simplex.a.weight = select(active, one, simplex.a.weight);
  simplex.b.weight = select(active, zero, simplex.b.weight);
  simplex.c.weight = select(active, zero, simplex.c.weight);
  simplex.weight_denominator = select(active, one, simplex.weight_denominator);

  // The triangle A, B, C and the barycentric numerators of T's projection onto it.
  const Vec3x4 &pa = simplex.a.support, &pb = simplex.b.support, &pc = simplex.c.support;
  const Vec3x4 n = cross(pb - pa, pa - pc);
  const F32x4 n2 = dot(n, n);
  const F32x4 wa = dot(n, cross(pc - pb, pb - target));
  const F32x4 wc = dot(n, cross(pb - pa, pa - target));
  const F32x4 wb = n2 - wa - wc;
  const F32x4 ab2 = common::length_squared(pb - pa);
  const F32x4 bc2 = common::length_squared(pc - pb);
  const F32x4 ca2 = common::length_squared(pa - pc);
  const M32x4 point_degenerate = max(ab2, max(bc2, ca2)) < F32x4::splat(1e-14f);
  const M32x4 line_degenerate = ~point_degenerate & (n2 < F32x4::splat(1.1920929e-7f));
  const M32x4 outside = min(wa, min(wb, wc)) < zero;

  // Point: converged when T lies within θ of A. Default proposal T − A from {a}.
  const Vec3x4 to_a = target - pa;
  done_lanes = done_lanes | (point_degenerate & (theta2 > dot(to_a, to_a)));
  Vec3x4 proposal = to_a;
  M32x4 exists_a = M32x4::all_true();
  M32x4 exists_b{};
  M32x4 exists_c{};

  // Edge: the closest of the three clamped edge points (AB only when strictly
  // closest, CA on a tie with BC).
  const M32x4 edge = ~done_lanes & (outside | line_degenerate);
  if (edge.any()) {
    const EdgeClosest on_ab = edge_closest(pa, pb, target, ab2);
    const EdgeClosest on_bc = edge_closest(pb, pc, target, bc2);
    const EdgeClosest on_ca = edge_closest(pc, pa, target, ca2);
    const M32x4 pick_ab = ((bc2 == zero) | (on_bc.distance2 > on_ab.distance2)) &
                          ((ca2 == zero) | (on_ca.distance2 > on_ab.distance2));
    const M32x4 pick_bc = ~pick_ab & ((ca2 == zero) | (on_ca.distance2 > on_bc.distance2));
    const M32x4 pick_ca = ~pick_ab & ~pick_bc;
    const F32x4 t = select(pick_ab, on_ab.t, select(pick_bc, on_bc.t, on_ca.t));
    const Vec3x4 point = select(pick_ab, on_ab.point, select(pick_bc, on_bc.point, on_ca.point));
    const F32x4 distance2 = select(pick_ab, on_ab.distance2, select(pick_bc, on_bc.distance2, on_ca.distance2));
    done_lanes = done_lanes | (edge & (theta2 >= distance2));

    // Weights (denominator 1): AB → (1 − t, t, 0), BC → (0, 1 − t, t), CA → (t, 0, 1 − t).
    const F32x4 rest = one - t;
    simplex.a.weight = select(edge, select(pick_ab, rest, select(pick_bc, zero, t)), simplex.a.weight);
    simplex.b.weight = select(edge, select(pick_ab, t, select(pick_bc, rest, zero)), simplex.b.weight);
    simplex.c.weight = select(edge, select(pick_ab, zero, select(pick_bc, t, rest)), simplex.c.weight);

    // The edge's vertices that keep a weight: the start alone at t = 0, the end alone
    // at t = 1, both in between.
    const M32x4 at_start = t == zero;
    const M32x4 at_end = t == one;
    const M32x4 keeps_start = ~at_end;
    const M32x4 keeps_end = ~at_start;
    const M32x4 e_a = (pick_ab & keeps_start) | (pick_ca & keeps_end);
    const M32x4 e_b = (pick_ab & keeps_end) | (pick_bc & keeps_start);
    const M32x4 e_c = (pick_bc & keeps_end) | (pick_ca & keeps_start);
    exists_a = select_mask(edge, e_a, exists_a);
    exists_b = select_mask(edge, e_b, exists_b);
    exists_c = select_mask(edge, e_c, exists_c);
    proposal = select(edge, target - point, proposal);
  }

  // Triangle: T projects inside; the plane normal, turned towards the best normal,
  // is the proposal. Converged when T lies within θ of the plane.
  const M32x4 triangle = ~done_lanes & ~point_degenerate & ~line_degenerate & ~outside;
  const Vec3x4 facing = select(dot(best.best_normal, n) < zero, -n, n);
  const F32x4 plane_distance = dot(pa - target, facing);
  done_lanes = done_lanes | (triangle & (theta2 * n2 >= plane_distance * plane_distance));
  simplex.a.weight = select(triangle, wa, simplex.a.weight);
  simplex.b.weight = select(triangle, wb, simplex.b.weight);
  simplex.c.weight = select(triangle, wc, simplex.c.weight);
  simplex.weight_denominator = select(triangle, n2, simplex.weight_denominator);
  proposal = select(triangle, facing, proposal);

  simplex.a.exists = exists_a | triangle;
  simplex.b.exists = exists_b | triangle;
  simplex.c.exists = exists_c | triangle;

  if (done_lanes.all()) return;

  if (damped_step) {
    const M32x4 damped = (best.best_depth > zero) & ~triangle;
    proposal = select(damped, target + proposal * 4.0f, proposal);
  }
  const F32x4 len = common::length(proposal);
  next_normal = select(len > F32x4::splat(1e-6f), common::divide(proposal, len), Vec3x4{zero, one, zero});
}

}  // namespace phys_collision::collision_tasks::tootbird
