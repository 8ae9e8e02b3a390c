#include "phys_collision/collision_tasks/in_task/sphere_triangle.hpp"

#include <cstddef>

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"
#include "phys_collision/collision_tasks/point_triangle_feature.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::SphereWide, shapes::TriangleWide>::test(
    const shapes::SphereWide& a, const shapes::TriangleWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const in_task::RotationX4 rotation(context.orientation_b);
  const Vec3x4 p = rotation.apply_inverse(-context.offset_b);
  const PointTriangleFeatureWide closest = classify_point_triangle_feature_wide(p, b.a, b.b, b.c);

  const F32x4 tiny = F32x4::splat(1e-20f);
  const Vec3x4 big_n = cross(b.b - b.a, b.c - b.a);
  const Vec3x4 n = in_task::divide(big_n, max(sqrt(dot(big_n, big_n)), tiny));
  const F32x4 sigma = dot(p - b.a, n);
  const F32x4 dist = sqrt(closest.distance_sq);

  M32x4 on_face;
  for (std::size_t lane = 0; lane < 4; ++lane) on_face.set(lane, closest.feature[lane] == FACE);
  const F32x4 zero{};
  const M32x4 behind = sigma >= zero;
  const M32x4 along_normal = on_face | (dist <= F32x4::splat(1e-7f)) | behind;
  const Vec3x4 local_normal =
      select(along_normal, -n, in_task::divide(p - closest.closest, max(dist, tiny)));
  const F32x4 depth = select(on_face & behind, a.radius, a.radius - dist);

  in_task::write_slot(manifold, 0, context.offset_b + rotation.apply(closest.closest), depth, closest.feature,
                      depth >= -context.speculative_margin);
  manifold.normal = rotation.apply(local_normal);
}

}  // namespace phys_collision::collision_tasks::traits
