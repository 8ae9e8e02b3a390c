#pragma once

// One side of an SDF pair seen as a field: the cooked octree of an SDF shape, or the
// exact field of a primitive, with two boxes in the shape's own frame. The inner box
// holds the surface; the outer box is where the field may be sampled (for a
// primitive, the inner box grown by the pair's margin).

#include <optional>
#include <variant>

#include <Eigen/Core>

#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/sdf/analytic_fields.hpp"
#include "phys_collision/shapes/sdf/sdf_shape.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

struct SdfFieldView {
  /// The octree shape of the container (borrowed), or a primitive's exact field whose
  /// domain is `outer`.
  std::variant<const shapes::sdf::SdfShape*, shapes::sdf::AnalyticSphereField, shapes::sdf::AnalyticCuboidField,
               shapes::sdf::AnalyticCapsuleField, shapes::sdf::AnalyticCylinderField>
      field;
  phys_geom::aabb3::Aabb3 outer;
  phys_geom::aabb3::Aabb3 inner;

  /// The field's distance and gradient at `point` (shape frame).
  shapes::sdf::SdfSampleResult sample(const Eigen::Vector3f& point) const;
};

/// The view of one pair side; `margin` is already max(margin, 0). Half sizes, with r
/// the radius, h the half height and m the margin:
///   sphere   inner (r, r, r)        outer inner + m
///   cuboid   inner (hx, hy, hz)     outer inner + m
///   capsule  inner (r, h + r, r)    outer inner + m
///   cylinder inner (r, h, r)        outer inner + m
/// An octree shape gives its field's bounds as outer box and its solid box as inner
/// box. None when the SDF handle names no shape of the container's SDF set (or there
/// is no container or no set), when a dimension is not a finite positive number (a
/// capsule's half height may be 0), or when an outer half size overflows.
std::optional<SdfFieldView> sdf_pair_field_view(const SdfPairShape& shape,
                                                const shapes::container::ShapeContainer* container, float margin);

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
