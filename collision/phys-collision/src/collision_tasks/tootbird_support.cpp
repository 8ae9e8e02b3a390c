/*
 * Finds, in four lanes at once, the point of a shape farthest along d, in the shape's own frame.
 * Spheres, capsules, cuboids, cylinders and ellipsoids are solved in closed form, while hulls and
 * triangles hand the search to their own methods. Only the hull overloads read the skip mask; the
 * others compute every lane.
 */
#include "phys_collision/collision_tasks/tootbird_support.hpp"

#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::tootbird {

using namespace wide;
using shapes::container::ShapeContainer;

Vec3x4 support_local(const shapes::SphereWide& shape, const Vec3x4& d, const ShapeContainer*, M32x4) {
  return common::divide(d * shape.radius, common::length(d));
}

Vec3x4 support_local(const shapes::CapsuleWide& shape, const Vec3x4& d, const ShapeContainer*, M32x4) {
  const Vec3x4 round = common::divide(d * shape.radius, common::length(d));
  return {round.x, round.y + shape.half_height * common::sign_bit_sign(d.y), round.z};
}

Vec3x4 support_local(const shapes::CuboidWide& shape, const Vec3x4& d, const ShapeContainer*, M32x4) {
  const Vec3x4& h = shape.half_extents;
  return {h.x * common::sign_bit_sign(d.x), h.y * common::sign_bit_sign(d.y), h.z * common::sign_bit_sign(d.z)};
}

Vec3x4 support_local(const shapes::CylinderWide& shape, const Vec3x4& d, const ShapeContainer*, M32x4) {
  const F32x4 l = sqrt(d.x * d.x + d.z * d.z);
  // Along the axis the radial direction is undefined and l nears zero, so such lanes take the
  // cap's centre and select discards the quotient.
  const M32x4 round = l > F32x4::splat(1e-8f);
  const F32x4 y = select(d.y > F32x4(), shape.half_height, -shape.half_height);
  return {select(round, shape.radius * d.x / l, F32x4()), y, select(round, shape.radius * d.z / l, F32x4())};
}

Vec3x4 support_local(const pairs::EllipsoidWide& shape, const Vec3x4& d, const ShapeContainer*, M32x4) {
  const Vec3x4& r = shape.semi_axes;
  // The point is r·q/|q| with q = r·d per axis: semi-axes (3, 4, 1) and d = (1, 1, 0) give q = (3,
  // 4, 0), length 5 and the point (1.8, 3.2, 0).
  const Vec3x4 q{r.x * d.x, r.y * d.y, r.z * d.z};
  const F32x4 l = common::length(q);
  const M32x4 regular = l >= F32x4::splat(1.1920929e-7f);
  // When q vanishes, (r.x, 0, 0) is returned, which still lies on the surface.
  return {select(regular, r.x * q.x / l, r.x), select(regular, r.y * q.y / l, F32x4()),
          select(regular, r.z * q.z / l, F32x4())};
}

Vec3x4 support_local(const shapes::ConvexHullWide& shape, const Vec3x4& d, const ShapeContainer* container,
                     M32x4 skip) {
  return shape.support_point_local_masked(d, container, select(skip, F32x4::splat(1.0f), F32x4())).points;
}

Vec3x4 support_local(const shapes::ConvexHullWide& shape, const Vec3x4& d, const ShapeContainer* container, M32x4 skip,
                     shapes::ClimbStarts& starts) {
  return shape.support_point_local_from(d, container, select(skip, F32x4::splat(1.0f), F32x4()), starts).points;
}

Vec3x4 support_local(const shapes::TriangleLanes& shape, const Vec3x4& d, const ShapeContainer* container, M32x4) {
  return shape.support_point_local(d, container).points;
}

}  // namespace phys_collision::collision_tasks::tootbird
