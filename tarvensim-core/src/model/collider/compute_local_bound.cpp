#include <vector>

#include <fmt/core.h>

#include "phys_geom/obb3.hpp"
#include "phys_geom/shape.hpp"
#include "tarven_utils/asset.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/collider/local_bounds.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::model::collider {

namespace {

using phys_geom::aabb3::Aabb3;

/// What the shape box computation reads of the model.
struct BoundSources {
  const tarven_utils::asset::AssetSet<hfield::HField>& hfields;
  const asset::sdf::RuntimeSdfOctreeBounds* sdf_bounds;
  const asset::convex::RuntimeConvexHullIndex* hull_index;
  phys_geom::shape::ShapeAxis axis;
};

/// The shape's box (lo, hi) in its own frame; none for the infinite plane.
struct ShapeBox {
  const BoundSources& sources;

  std::optional<Aabb3> operator()(const Shape::Sphere& s) const {
    return phys_geom::shape::Sphere(s.radius).local_bound();
  }
  std::optional<Aabb3> operator()(const Shape::Cylinder& s) const {
    return phys_geom::shape::Cylinder(s.half_height, s.radius).local_bound(sources.axis);
  }
  std::optional<Aabb3> operator()(const Shape::Capsule& s) const {
    return phys_geom::shape::Capsule(s.half_height, s.radius).local_bound(sources.axis);
  }
  std::optional<Aabb3> operator()(const Shape::Cuboid& s) const {
    return phys_geom::shape::Cuboid(2.0f * s.half_extents).local_bound();
  }
  std::optional<Aabb3> operator()(const Shape::Ellipsoid& s) const {
    return phys_geom::shape::Ellipsoid(s.half_extents).local_bound();
  }
  std::optional<Aabb3> operator()(const Shape::InfinitePlane&) const { return std::nullopt; }
  std::optional<Aabb3> operator()(const Shape::HField& s) const {
    if (s.index >= sources.hfields.len()) tarven_utils::fault("invalid hfield id");
    return sources.hfields.at(s.index).bound;
  }
  std::optional<Aabb3> operator()(const Shape::ConvexHull& s) const {
    if (sources.hull_index == nullptr) {
      tarven_utils::fault(fmt::format("missing runtime convex hull index for convex hull shape {}", s.id));
    }
    if (s.id >= sources.hull_index->bounds.size()) {
      tarven_utils::fault(fmt::format("invalid convex hull id {} in runtime convex hull index", s.id));
    }
    return sources.hull_index->bounds[s.id];
  }
  std::optional<Aabb3> operator()(const Shape::Sdf& s) const {
    if (sources.sdf_bounds == nullptr) {
      tarven_utils::fault(fmt::format("missing runtime SDF octree index for SDF shape {}", s.id));
    }
    if (s.id >= sources.sdf_bounds->bounds.size()) {
      tarven_utils::fault(fmt::format("invalid SDF octree id {} in runtime SDF octree index", s.id));
    }
    return sources.sdf_bounds->bounds[s.id];
  }
};

BoundSources bound_sources(const Model& model) {
  const Model::Store& store = model.store();
  return BoundSources{
      query::query<const tarven_utils::asset::AssetSet<hfield::HField>&>(store),
      store.try_get<asset::sdf::RuntimeSdfOctreeBounds>(),
      store.try_get<asset::convex::RuntimeConvexHullIndex>(),
      phys_geom::shape::shape_axis(store.get<scene::LowPhyScene>().shape_axis),
  };
}

}  // namespace

std::vector<ColliderLocalBound> local_bounds_of_colliders(const Model& model) {
  const BoundSources sources = bound_sources(model);
  const auto& colliders = model.store().get<scene::LowPhyScene>().colliders;
  std::vector<ColliderLocalBound> bounds;
  bounds.reserve(colliders.size());
  for (std::uint64_t index = 0; index < colliders.size(); ++index) {
    const std::optional<Aabb3> box = std::visit(ShapeBox{sources}, colliders[index].shape.value);
    bounds.push_back(box ? ColliderLocalBound{index, *box, false}
                         : ColliderLocalBound{index, Aabb3{Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero()}, true});
  }
  return bounds;
}

std::optional<Aabb3> Collider::compute_local_bound(const Model& model) const {
  const std::optional<Aabb3> box = std::visit(ShapeBox{bound_sources(model)}, shape.value);
  if (!box) return std::nullopt;

  // Oriented box of the shape in the body frame; the centre offset of an
  // off-centre box turns with the shape.
  phys_geom::obb3::OrientedBoundingBox3 obb;
  obb.rotation = rotation;
  obb.half_extents = (box->max - box->min) * 0.5f;
  obb.center = translation + rotation * ((box->min + box->max) * 0.5f);
  return obb.axis_aligned_bounding_box();
}

}  // namespace tarvensim_core::model::collider
