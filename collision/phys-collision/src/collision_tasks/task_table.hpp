/*
 * Fixes at compile time how each batch kind is run, as a tuple whose position is the batch index.
 * The pair record follows from the shapes: two of the same shape use the flipless record, except
 * hulls, which have their own; a sphere with another shape uses the sphere-including one, and the
 * rest use the standard one. Shape order matters, since the testers are specialised on the ordered
 * pair, so a sphere comes first wherever it meets another shape. The assertions at the end tie
 * positions to kinds, so a new kind needs its entry at the matching place.
 */
#pragma once

// The 39 batched collision tasks, in batch order: the record each gathers its
// lanes into, the contact slots it reads, and who keeps the exists masks current.

#include <tuple>

#include "collision_tasks/pair_testers.hpp"
#include "phys_collision/collision_tasks/batch_kind.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/traits/collision_task.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::task_table {

using batches::BatchKind;
using pairs::EllipsoidWide;
using pairs::FliplessPairWide;
using pairs::SphereIncludingPairWide;
using pairs::StandardPairWide;
using shapes::CapsuleWide;
using shapes::ConvexHullWide;
using shapes::CuboidWide;
using shapes::CylinderWide;
using shapes::HFieldTriangleWide;
using shapes::InfinitePlaneWide;
using shapes::SphereWide;
using shapes::TriangleWide;
using traits::Masks;
using traits::TaskTraits;

// Marks the tasks whose exists masks are cleared before the tester runs, so that a slot it leaves
// unwritten cannot show a contact of an earlier bundle. Here these are all four-slot pairs.
// Entries without it take the default of `TaskTraits`, and their tester has to assign the mask of
// every slot it is read for: the sphere-cylinder tester, with one slot, sets `contact_exists[0]`
// in all four lanes on each call.
constexpr Masks CLEARED = Masks::ClearedBeforeTest;

using Tasks = std::tuple<
    TaskTraits<BatchKind::SphereSphere, FliplessPairWide<SphereWide>, 1>,
    TaskTraits<BatchKind::SphereCuboid, SphereIncludingPairWide<CuboidWide>, 1>,
    TaskTraits<BatchKind::SphereCapsule, SphereIncludingPairWide<CapsuleWide>, 1>,
    TaskTraits<BatchKind::SphereInfinitePlane, SphereIncludingPairWide<InfinitePlaneWide>, 1>,
    TaskTraits<BatchKind::SphereCylinder, SphereIncludingPairWide<CylinderWide>, 1>,
    TaskTraits<BatchKind::CapsuleCuboid, StandardPairWide<CapsuleWide, CuboidWide>, 2>,
    TaskTraits<BatchKind::CapsuleCylinder, StandardPairWide<CapsuleWide, CylinderWide>, 2>,
    TaskTraits<BatchKind::CuboidCylinder, StandardPairWide<CuboidWide, CylinderWide>, 4>,
    TaskTraits<BatchKind::CapsuleInfinitePlane, StandardPairWide<CapsuleWide, InfinitePlaneWide>, 2>,
    TaskTraits<BatchKind::CuboidInfinitePlane, StandardPairWide<CuboidWide, InfinitePlaneWide>, 4>,
    TaskTraits<BatchKind::CylinderInfinitePlane, StandardPairWide<CylinderWide, InfinitePlaneWide>, 4>,
    TaskTraits<BatchKind::ConvexHullInfinitePlane, StandardPairWide<ConvexHullWide, InfinitePlaneWide>, 4, CLEARED>,
    TaskTraits<BatchKind::CylinderConvexHull, StandardPairWide<CylinderWide, ConvexHullWide>, 4, CLEARED>,
    TaskTraits<BatchKind::CuboidCuboid, FliplessPairWide<CuboidWide>, 4>,
    TaskTraits<BatchKind::CapsuleCapsule, FliplessPairWide<CapsuleWide>, 2>,
    TaskTraits<BatchKind::CylinderCylinder, FliplessPairWide<CylinderWide>, 4, CLEARED>,
    TaskTraits<BatchKind::ConvexHullConvexHull, pairs::HullPairWide, 4, CLEARED>,
    TaskTraits<BatchKind::CapsuleConvexHull, StandardPairWide<CapsuleWide, ConvexHullWide>, 2>,
    TaskTraits<BatchKind::SphereConvexHull, SphereIncludingPairWide<ConvexHullWide>, 1>,
    TaskTraits<BatchKind::CuboidConvexHull, StandardPairWide<CuboidWide, ConvexHullWide>, 4, CLEARED>,
    TaskTraits<BatchKind::SphereTriangle, SphereIncludingPairWide<TriangleWide>, 1>,
    TaskTraits<BatchKind::CapsuleTriangle, StandardPairWide<CapsuleWide, TriangleWide>, 4>,
    TaskTraits<BatchKind::CuboidTriangle, StandardPairWide<CuboidWide, TriangleWide>, 4>,
    TaskTraits<BatchKind::TriangleCylinder, StandardPairWide<TriangleWide, CylinderWide>, 4, CLEARED>,
    TaskTraits<BatchKind::TriangleConvexHull, StandardPairWide<TriangleWide, ConvexHullWide>, 4, CLEARED>,
    TaskTraits<BatchKind::SphereHFieldTriangle, SphereIncludingPairWide<HFieldTriangleWide>, 1>,
    TaskTraits<BatchKind::CapsuleHFieldTriangle, StandardPairWide<CapsuleWide, HFieldTriangleWide>, 4>,
    TaskTraits<BatchKind::CuboidHFieldTriangle, StandardPairWide<CuboidWide, HFieldTriangleWide>, 4>,
    TaskTraits<BatchKind::HFieldTriangleCylinder, StandardPairWide<HFieldTriangleWide, CylinderWide>, 4, CLEARED>,
    TaskTraits<BatchKind::HFieldTriangleConvexHull, StandardPairWide<HFieldTriangleWide, ConvexHullWide>, 4, CLEARED>,
    TaskTraits<BatchKind::SphereEllipsoid, SphereIncludingPairWide<EllipsoidWide>, 1>,
    TaskTraits<BatchKind::EllipsoidEllipsoid, FliplessPairWide<EllipsoidWide>, 1>,
    TaskTraits<BatchKind::EllipsoidCapsule, StandardPairWide<EllipsoidWide, CapsuleWide>, 1>,
    TaskTraits<BatchKind::EllipsoidCuboid, StandardPairWide<EllipsoidWide, CuboidWide>, 1>,
    TaskTraits<BatchKind::EllipsoidCylinder, StandardPairWide<EllipsoidWide, CylinderWide>, 1>,
    TaskTraits<BatchKind::EllipsoidConvexHull, StandardPairWide<EllipsoidWide, ConvexHullWide>, 1>,
    TaskTraits<BatchKind::EllipsoidInfinitePlane, StandardPairWide<EllipsoidWide, InfinitePlaneWide>, 1>,
    TaskTraits<BatchKind::EllipsoidTriangle, StandardPairWide<EllipsoidWide, TriangleWide>, 1>,
    TaskTraits<BatchKind::EllipsoidHFieldTriangle, StandardPairWide<EllipsoidWide, HFieldTriangleWide>, 1>>;

// The table runs the batches in order and covers all but the SDF batch.
static_assert(std::tuple_size_v<Tasks> == batches::BATCH_COUNT - 1);
// Checks each entry against its position, which the count alone cannot do: a kind listed twice in
// place of another still gives 39 entries, but fails here. Swapping SphereCuboid (1) and
// SphereCapsule (2) also stops the build. Since positions 0 to 38 are taken by the entries above,
// the SDF batch has to keep the last index, 39; a new kind placed after it in the enumeration
// would break the match between position and index.
static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
  return ((batches::index(std::tuple_element_t<I, Tasks>::kind) == I) && ...);
}(std::make_index_sequence<std::tuple_size_v<Tasks>>{}));

}  // namespace phys_collision::collision_tasks::task_table
