/*
 * Turns a collider shape into a box in its own frame, grown by the collider's margin. local_bound
 * asks shape_box, which visits the shape variant with ShapeBox; analytic shapes compute their box,
 * while height fields, hulls and SDFs look theirs up by id in the assets. An empty box means the
 * shape has no finite extent and becomes an infinite bound.
 */
#include <variant>

#include <fmt/core.h>

#include "phys_geom/shape.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/interface/collider_bound.hpp"

namespace tarvensim_broadphase::interface {

namespace {

using tarvensim_core::model::collider::Shape;

// Holds the assets by reference, so it must not outlive them; shape_box uses it only as a
// temporary within one visit.
struct ShapeBox {
  const ShapeBoundAssets& assets;
  phys_geom::shape::ShapeAxis axis;

  OptionalAabb operator()(const Shape::Sphere& s) const { return phys_geom::shape::Sphere(s.radius).local_bound(); }
  OptionalAabb operator()(const Shape::Cylinder& s) const {
    return phys_geom::shape::Cylinder(s.half_height, s.radius).local_bound(axis);
  }
  OptionalAabb operator()(const Shape::Capsule& s) const {
    return phys_geom::shape::Capsule(s.half_height, s.radius).local_bound(axis);
  }
  OptionalAabb operator()(const Shape::Cuboid& s) const {
    // The half extents are doubled here, while the ellipsoid below takes them as they are: 0.5 is
    // passed on as 1.0.
    return phys_geom::shape::Cuboid(2.0f * s.half_extents).local_bound();
  }
  OptionalAabb operator()(const Shape::Ellipsoid& s) const {
    return phys_geom::shape::Ellipsoid(s.half_extents).local_bound();
  }
  OptionalAabb operator()(const Shape::InfinitePlane&) const { return std::nullopt; }
  OptionalAabb operator()(const Shape::HField& s) const {
    if (s.index >= assets.hfields.len()) tarven_utils::fault("invalid hfield id");
    return assets.hfields.at(s.index).bound;
  }
  OptionalAabb operator()(const Shape::ConvexHull& s) const {
    // The index is optional until a hull shape turns up; a missing index and an id past its end
    // fault with separate messages, before the lookup.
    if (assets.hull_index == nullptr) {
      tarven_utils::fault(fmt::format("missing runtime convex hull index for convex hull shape {}", s.id));
    }
    if (s.id >= assets.hull_index->bounds.size()) {
      tarven_utils::fault(fmt::format("invalid convex hull id {} in runtime convex hull index", s.id));
    }
    return ordered(assets.hull_index->bounds[s.id]);
  }
  OptionalAabb operator()(const Shape::Sdf& s) const {
    if (assets.sdf_bounds == nullptr) {
      tarven_utils::fault(fmt::format("missing runtime SDF octree index for SDF shape {}", s.id));
    }
    if (s.id >= assets.sdf_bounds->bounds.size()) {
      tarven_utils::fault(fmt::format("invalid SDF octree id {} in runtime SDF octree index", s.id));
    }
    return ordered(assets.sdf_bounds->bounds[s.id]);
  }

  /// The per-axis minimum and maximum of a stored box are the smaller and the
  /// larger of its two values.
  static Aabb3 ordered(const Aabb3& box) { return Aabb3{box.min.cwiseMin(box.max), box.min.cwiseMax(box.max)}; }
};

}  // namespace

OptionalAabb shape_box(const Shape& shape, std::uint64_t shape_axis, const ShapeBoundAssets& assets) {
  return std::visit(ShapeBox{assets, phys_geom::shape::shape_axis(shape_axis)}, shape.value);
}

ColliderLocalBound local_bound(const Shape& shape, float margin, std::uint64_t shape_axis,
                               const ShapeBoundAssets& assets) {
  const OptionalAabb box = shape_box(shape, shape_axis, assets);
  // An infinite bound still carries the margin, since there is no box to grow.
  if (!box) return ColliderLocalBound::infinite(margin);
  if (margin == 0.0f) return ColliderLocalBound::finite(*box);
  const Eigen::Vector3f m = Eigen::Vector3f::Constant(margin);
  // The margin is added on both sides of each axis: -1..1 with margin 0.25 becomes -1.25..1.25.
  return ColliderLocalBound::finite(Aabb3{box->min - m, box->max + m});
}

}  // namespace tarvensim_broadphase::interface
