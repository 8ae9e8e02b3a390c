#include "phys_collision/collision_tasks/sphere_triangle_tester.hpp"

#include <cstddef>

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/point_triangle_feature.hpp"
#include "phys_collision/collision_tasks/triangle_lanes.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

namespace {

/// What both variants compute before their own rules.
struct SphereTriangleFrame {
  in_task::RotationX4 rotation;
  Vec3x4 centre;  // P
  Vec3x4 n;
  F32x4 d;
  PointTriangleFeatureWide closest;
  F32x4 dist;
  Vec3x4 towards_centre;  // u
  M32x4 usable;
  M32x4 on_face;
};

SphereTriangleFrame frame(const shapes::TriangleLanes& t, const PairTestContext& context) {
  const F32x4 tiny = F32x4::splat(1e-20f);
  const in_task::RotationX4 rotation(context.orientation_b);
  const Vec3x4 p = rotation.apply_inverse(-context.offset_b);
  const Vec3x4 big_n = cross(t.b - t.a, t.c - t.a);
  const Vec3x4 n = in_task::divide(big_n, max(sqrt(dot(big_n, big_n)), tiny));
  const PointTriangleFeatureWide closest = classify_point_triangle_feature_wide(p, t.a, t.b, t.c);
  const F32x4 dist = sqrt(closest.distance_sq);
  M32x4 on_face;
  for (std::size_t lane = 0; lane < 4; ++lane) on_face.set(lane, closest.feature[lane] == FACE);
  return {rotation,
          p,
          n,
          dot(p - t.a, n),
          closest,
          dist,
          in_task::divide(p - closest.closest, max(dist, tiny)),
          triangle_lanes::usable_triangles(t.a, t.b, t.c),
          on_face};
}

}  // namespace

void PairWideTest<shapes::SphereWide, shapes::TriangleWide>::test(
    const shapes::SphereWide& a, const shapes::TriangleWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const SphereTriangleFrame f = frame(b, context);
  const M32x4 behind = f.d >= F32x4{};
  const M32x4 along_normal = f.on_face | (f.dist <= F32x4::splat(1e-7f)) | behind;
  const Vec3x4 local_normal = select(along_normal, -f.n, f.towards_centre);
  const F32x4 depth = select(f.on_face & behind, a.radius, a.radius - f.dist);

  in_task::write_slot(manifold, 0, context.offset_b + f.rotation.apply(f.closest.closest), depth, f.closest.feature,
                      f.usable & (depth >= -context.speculative_margin));
  manifold.normal = f.rotation.apply(local_normal);
}

void PairWideTest<shapes::SphereWide, shapes::HFieldTriangleWide>::test(
    const shapes::SphereWide& a, const shapes::HFieldTriangleWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const SphereTriangleFrame f = frame(b, context);
  const M32x4 behind = f.d >= F32x4::splat(-triangle_lanes::SURFACE_TOLERANCE);
  // Over the triangle's footprint: inside its prism along the field's up axis (its
  // local y). Every point over the grid is over some footprint; over a hill-top
  // vertex it is inside no prism along the triangles' own normals.
  const Vec3x4 up{F32x4{}, F32x4::splat(1.0f), F32x4{}};
  const M32x4 inside = triangle_lanes::inside_prism(f.centre, b.a, b.b, b.c, up);
  const M32x4 sunk = behind & inside;
  const Vec3x4 local_normal = select(sunk, -f.n, f.towards_centre);
  // A sunk sphere is pushed straight up by the depth of its lowest point, r + d (the
  // centre lies d below the plane), from the plane point under its centre: below the
  // surface is solid ground, however deep the sphere went.
  const F32x4 depth = select(sunk, a.radius + f.d, a.radius - f.dist);
  const Vec3x4 point = select(sunk, f.centre - f.n * f.d, f.closest.closest);
  convex_contact_manifold::U32x4 feature = f.closest.feature;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (sunk.lane(lane)) feature[lane] = triangle_lanes::SUNK_FEATURE_ID;
  }
  // A centre beside the footprint and not clearly above the plane is held by the
  // triangle under (or over) it: this triangle's closest point would pull it down.
  const M32x4 exists = f.usable & (sunk | (common::lanes_below(context.pair_count) & (inside | ~behind) &
                                           (depth >= -context.speculative_margin)));

  in_task::write_slot(manifold, 0, context.offset_b + f.rotation.apply(point), depth, feature, exists);
  manifold.normal = f.rotation.apply(local_normal);
}

}  // namespace phys_collision::collision_tasks::traits
