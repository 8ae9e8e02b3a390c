/*
 * Finds the closest point of a triangle for four points at once, with the feature it lies on and
 * the squared distance. Regions are tried in a fixed order and the first match claims the lane, so
 * the later edge and face tests rely on the earlier ones.
 */
#include "phys_collision/collision_tasks/point_triangle_feature.hpp"

#include <cstddef>

namespace phys_collision::collision_tasks {

using namespace wide;

namespace {

/// Lanes of `region` not taken yet get `point` and `code`; they are taken from now on.
void take(PointTriangleFeatureWide& result, M32x4& taken, M32x4 region, const Vec3x4& point, std::uint32_t code) {
  const M32x4 fresh = region & ~taken;
  result.closest = select(fresh, point, result.closest);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (fresh.lane(lane)) result.feature[lane] = code;
  }
  taken = taken | fresh;
}

}  // namespace

PointTriangleFeatureWide classify_point_triangle_feature_wide(const Vec3x4& p, const Vec3x4& a, const Vec3x4& b,
                                                              const Vec3x4& c) {
  // Every formula runs in all lanes, even outside its region, so the divisors need this floor.
  const F32x4 tiny = F32x4::splat(1e-20f);
  const Vec3x4 ab = b - a;
  const Vec3x4 ac = c - a;
  const Vec3x4 ap = p - a;
  const Vec3x4 bp = p - b;
  const Vec3x4 cp = p - c;
  const Vec3x4 n = cross(ab, ac);

  const F32x4 d1 = dot(ab, ap);
  const F32x4 d2 = dot(ac, ap);
  const F32x4 d3 = dot(ab, bp);
  const F32x4 d4 = dot(ac, bp);
  const F32x4 d5 = dot(ab, cp);
  const F32x4 d6 = dot(ac, cp);
  // Each is negative when p projects beyond the edge opposite the named vertex: vc for ab, va for
  // bc, vb for ac.
  const F32x4 va = dot(n, cross(bp, cp));
  const F32x4 vb = dot(n, cross(cp, ap));
  const F32x4 vc = dot(n, cross(ap, bp));
  const F32x4 zero{};

  PointTriangleFeatureWide result;
  M32x4 taken;
  take(result, taken, (d1 < zero) & (d2 < zero), a, VERTEX_A);
  take(result, taken, (d3 >= zero) & (d3 >= d4), b, VERTEX_B);
  take(result, taken, (d6 >= zero) & (d6 >= d5), c, VERTEX_C);
  // With a = (0,0,0), b = (4,0,0) and p = (1,−1,0), d1 = 4 and d3 = −12, so the fraction is 4/16
  // and the closest point (1,0,0).
  take(result, taken, (vc < zero) & (d1 >= zero) & (d3 < zero), a + ab * (d1 / max(d1 - d3, tiny)), EDGE_AB);
  const F32x4 bc_along = d4 - d3;
  take(result, taken, (va < zero) & (d4 >= d3) & (d5 >= d6),
       b + (c - b) * (bc_along / max(bc_along + (d5 - d6), tiny)), EDGE_BC);
  take(result, taken, (vb < zero) & (d2 >= zero) & (d6 < zero), a + ac * (d2 / max(d2 - d6, tiny)), EDGE_AC);
  // The fallback for all lanes left, so none ends without a feature.
  take(result, taken, ~taken, p + n * (dot(a - p, n) / max(dot(n, n), tiny)), FACE);

  const Vec3x4 away = p - result.closest;
  result.distance_sq = dot(away, away);
  return result;
}

}  // namespace phys_collision::collision_tasks
