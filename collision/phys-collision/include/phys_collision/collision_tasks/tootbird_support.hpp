#pragma once

// Support points of the shapes the depth refiner handles: the point of the shape
// farthest along a direction d, in the shape's own frame. `skip` marks the lanes
// whose query is not needed (only the hull query looks at it: it neither resolves
// nor evaluates those lanes).
//
//   sphere     r·d/|d|
//   capsule    r·d/|d| + (0, h·sgn(d.y), 0)
//   cuboid     (hx·sgn(d.x), hy·sgn(d.y), hz·sgn(d.z))
//   cylinder   (r·d.x/ℓ, ±h, r·d.z/ℓ) with ℓ = |(d.x, d.z)|, or (0, ±h, 0) when ℓ ≤ 1e-8;
//              +h when d.y > 0, else −h
//   ellipsoid  q = (a·d.x, b·d.y, c·d.z), L = |q|: (a·q.x/L, b·q.y/L, c·q.z/L),
//              or (a, 0, 0) when L < 2⁻²³
//   hull       the hull's vertex of largest d·v (its stored frame)
//   triangle   the vertex of largest d·v (ties: a, then b)
//
// sgn takes the sign bit: +1 for +0, −1 for −0.

#include <type_traits>

#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::tootbird {

/// A search's support query on one side: hulls climb from `starts`; the other shapes,
/// whose support is a formula, ignore them.
template <class Shape>
wide::Vec3x4 support_local_from(const Shape& shape, const wide::Vec3x4& d,
                                const shapes::container::ShapeContainer* container, wide::M32x4 skip,
                                shapes::ClimbStarts& starts);

wide::Vec3x4 support_local(const shapes::SphereWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);
wide::Vec3x4 support_local(const shapes::CapsuleWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);
wide::Vec3x4 support_local(const shapes::CuboidWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);
wide::Vec3x4 support_local(const shapes::CylinderWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);
wide::Vec3x4 support_local(const pairs::EllipsoidWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);
wide::Vec3x4 support_local(const shapes::ConvexHullWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);
/// The hull's support, each lane's climb starting from its vertex in `starts` (its last
/// answer in this search), which then holds the new answer: the same points, fewer steps.
wide::Vec3x4 support_local(const shapes::ConvexHullWide& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip,
                           shapes::ClimbStarts& starts);
wide::Vec3x4 support_local(const shapes::TriangleLanes& shape, const wide::Vec3x4& d,
                           const shapes::container::ShapeContainer* container, wide::M32x4 skip);

template <class Shape>
wide::Vec3x4 support_local_from(const Shape& shape, const wide::Vec3x4& d,
                                const shapes::container::ShapeContainer* container, wide::M32x4 skip,
                                shapes::ClimbStarts& starts) {
  if constexpr (std::is_same_v<Shape, shapes::ConvexHullWide>) {
    return support_local(shape, d, container, skip, starts);
  } else {
    return support_local(shape, d, container, skip);
  }
}

}  // namespace phys_collision::collision_tasks::tootbird
