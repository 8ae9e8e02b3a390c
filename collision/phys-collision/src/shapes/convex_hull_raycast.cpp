/*
 * Casts one ray against the hull by clipping it to the inner side of every face plane, four planes
 * at a time. The origin is first moved into the hull's unshifted frame, then each bundle narrows
 * one shared interval of ray parameters from both ends. Only after the last bundle is it known
 * whether the origin was inside and whether the interval is non-empty, so the result is decided
 * after the loop.
 */
#include <cmath>
#include <limits>

#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;
using wide::F32x4;
using wide::M32x4;

constexpr float PARALLEL = 1.1920929e-7f;  // 2^-23
constexpr float MAX_FLOAT = std::numeric_limits<float>::max();

}  // namespace

// Clips the ray against every face plane (Kay–Kajiya for half-spaces): with
//   s_f = n_f·o − |n_f|²·offset_f   (> 0: origin outside the plane)
//   c_f = n̂_f·v,  t_f = −s_f / c_f,
// entering planes (c_f < 0) raise t_enter and exiting planes (c_f > 0) lower t_exit.
// The ray hits where it enters, provided 0 < t_enter < min(t_exit, t_max).
std::optional<raycast::RayHit> ConvexHull::raycast(const raycast::Ray& ray, bool discard_inside,
                                                   float max_distance) const {
  // Only the origin moves. A translation changes neither the parameter t nor a normal, so the hit
  // needs no shift back.
  const Vector3f o = shift_ ? Vector3f(ray.origin - *shift_) : ray.origin;
  const Vector3f& v = ray.direction;
  const F32x4 ox = F32x4::splat(o.x()), oy = F32x4::splat(o.y()), oz = F32x4::splat(o.z());

  // The entry side is scalar because the winning lane must also hand over its normal. The exit
  // side needs only its minimum, so it stays four-wide until the end.
  float t_enter = -MAX_FLOAT;
  F32x4 t_exit = F32x4::splat(MAX_FLOAT);
  std::optional<Vector3f> entry_normal;
  bool inside = true;
  for (std::size_t i = 0; i < bounding_planes_.size(); ++i) {
    PlaneBundle b = bounding_planes_[i];
    if (i + 1 == bounding_planes_.size()) {
      // Padding lanes repeat the last face, which leaves every result unchanged.
      const std::uint32_t last = (plane_count_ + 3) % 4;
      // With 6 planes last is (6 + 3) % 4 = 1, so lanes 2 and 3 are filled. With 8 it is 3 and
      // nothing is filled. The bundle is a copy, so the hull itself is not changed.
      for (std::uint32_t lane = last + 1; lane < 4; ++lane) {
        b.normal_x.set(lane, b.normal_x[last]);
        b.normal_y.set(lane, b.normal_y[last]);
        b.normal_z.set(lane, b.normal_z[last]);
        b.offset.set(lane, b.offset[last]);
      }
    }
    const F32x4 nn = b.normal_x * b.normal_x + b.normal_y * b.normal_y + b.normal_z * b.normal_z;
    const F32x4 s = (b.normal_x * ox + b.normal_y * oy + b.normal_z * oz) - nn * b.offset;
    const M32x4 outside = s > F32x4::splat(0.0f);
    F32x4 c;
    Vector3f unit[4];
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const float length = std::sqrt(nn[lane]);
      const float inv = 1.0f / length;
      const Vector3f n(b.normal_x[lane], b.normal_y[lane], b.normal_z[lane]);
      unit[lane] = nn[lane] > 0.0f && std::isfinite(inv) ? Vector3f(n / length) : Vector3f(0.0f, 1.0f, 0.0f);
      const float dot = unit[lane].x() * v.x() + unit[lane].y() * v.y() + unit[lane].z() * v.z();
      c.set(lane, tarven_utils::checked_clamp(dot, -1.0f, 1.0f));
    }
    const M32x4 parallel = (c >= F32x4::splat(-PARALLEL)) & (c <= F32x4::splat(PARALLEL));
    // A ray running along a plane it is outside of can never cross it, so no other face can
    // produce a hit.
    if ((outside & parallel).any()) return std::nullopt;
    inside = inside && !outside.any();
    // Parallel lanes may give an infinity or NaN here. Both uses below test c against PARALLEL
    // first, so such a value never reaches the interval.
    const F32x4 t = -s / c;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      // The strict comparison keeps the earlier face's normal when two faces are entered at the
      // same t.
      if (c[lane] < -PARALLEL && t[lane] > t_enter) {
        t_enter = t[lane];
        entry_normal = unit[lane];
      }
    }
    t_exit = wide::select(c > F32x4::splat(PARALLEL), wide::min(t_exit, t), t_exit);
  }

  if (inside) {
    if (discard_inside) return std::nullopt;
    return raycast::RayHit{0.0f, -v};
  }
  const float exit = tarven_utils::fmin(tarven_utils::fmin(t_exit[0], t_exit[1]), tarven_utils::fmin(t_exit[2], t_exit[3]));
  // For a cube of half-size 1, origin (−3, 0, 0) and direction (1, 0, 0), the −x face gives t = 2
  // and the +x face t = 4, so the hit is at 2. The negated form also rejects NaN, and a ray that
  // only touches an edge, with entry equal to exit, misses.
  if (!(t_enter < max_distance && t_enter > 0.0f && t_enter < exit)) return std::nullopt;
  if (!entry_normal) tarven_utils::fault("error occurs in convex hull raycast.");
  return raycast::RayHit{t_enter, *entry_normal};
}

}  // namespace phys_collision::shapes::convex_hull
