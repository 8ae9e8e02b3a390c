/*
 * Holds the constant table that maps the kinds of shapes A and B to the batch, plugin or drop that
 * handles the pair. Cells on opposite sides of the diagonal belong together: both name the same
 * batch, and one of them swaps the shapes. A new shape kind needs a row and a column at its place
 * in the ShapeKind order.
 */
#include "phys_collision/collision_tasks/routing.hpp"

#include <array>

namespace phys_collision::collision_tasks::batches {
namespace {

using B = BatchKind;

// For pairs already in the order the batch is named in, such as a sphere as A and a cuboid as B
// for SphereCuboid.
constexpr Route to(B batch) { return {RouteKind::Batch, batch, false}; }
// For the opposite order: a cuboid as A and a sphere as B reach the same batch with the swap flag
// set.
constexpr Route flip(B batch) { return {RouteKind::Batch, batch, true}; }
// The height field is A; two height fields use plugin_b instead.
constexpr Route plugin_a{RouteKind::PluginA};
constexpr Route plugin_b{RouteKind::PluginB};
// Used for two infinite planes, and for an Sdf against a hull, plane, ellipsoid or height field.
constexpr Route drop{RouteKind::Drop};

}  // namespace

// Rows: kind of A; columns: kind of B; both in ShapeKind order
// (Cuboid, Sphere, Capsule, Cylinder, ConvexHull, Sdf, InfinitePlane, Ellipsoid, HeightField).
constexpr std::array<std::array<Route, 9>, 9> ROUTES{{
    {to(B::CuboidCuboid), flip(B::SphereCuboid), flip(B::CapsuleCuboid), to(B::CuboidCylinder),
     to(B::CuboidConvexHull), flip(B::Sdf), to(B::CuboidInfinitePlane), flip(B::EllipsoidCuboid), plugin_b},
    {to(B::SphereCuboid), to(B::SphereSphere), to(B::SphereCapsule), to(B::SphereCylinder), to(B::SphereConvexHull),
     flip(B::Sdf), to(B::SphereInfinitePlane), to(B::SphereEllipsoid), plugin_b},
    {to(B::CapsuleCuboid), flip(B::SphereCapsule), to(B::CapsuleCapsule), to(B::CapsuleCylinder),
     to(B::CapsuleConvexHull), flip(B::Sdf), to(B::CapsuleInfinitePlane), flip(B::EllipsoidCapsule), plugin_b},
    {flip(B::CuboidCylinder), flip(B::SphereCylinder), flip(B::CapsuleCylinder), to(B::CylinderCylinder),
     to(B::CylinderConvexHull), flip(B::Sdf), to(B::CylinderInfinitePlane), flip(B::EllipsoidCylinder), plugin_b},
    {flip(B::CuboidConvexHull), flip(B::SphereConvexHull), flip(B::CapsuleConvexHull), flip(B::CylinderConvexHull),
     to(B::ConvexHullConvexHull), drop, to(B::ConvexHullInfinitePlane), flip(B::EllipsoidConvexHull), plugin_b},
    {to(B::Sdf), to(B::Sdf), to(B::Sdf), to(B::Sdf), drop, to(B::Sdf), drop, drop, drop},
    {flip(B::CuboidInfinitePlane), flip(B::SphereInfinitePlane), flip(B::CapsuleInfinitePlane),
     flip(B::CylinderInfinitePlane), flip(B::ConvexHullInfinitePlane), drop, drop, flip(B::EllipsoidInfinitePlane),
     plugin_b},
    {to(B::EllipsoidCuboid), flip(B::SphereEllipsoid), to(B::EllipsoidCapsule), to(B::EllipsoidCylinder),
     to(B::EllipsoidConvexHull), drop, to(B::EllipsoidInfinitePlane), to(B::EllipsoidEllipsoid), plugin_b},
    {plugin_a, plugin_a, plugin_a, plugin_a, plugin_a, drop, plugin_a, plugin_a, plugin_b},
}};

}  // namespace phys_collision::collision_tasks::batches
