#include "low_geom_builder.hpp"

#include <fmt/core.h>

#include "force_model.hpp"

namespace tarvensim_hl::compile::linktree::detail {

namespace core_collider = tarvensim_core::model::collider;
using core_collider::Shape;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;

namespace {

core_collider::PhysMaterial material_of(const Geometry& geometry) {
  const auto& m = geometry.physics_material;
  core_collider::PhysMaterial material;
  material.contact_model = tarvensim_hl::detail::to_engine_force_model(m.contact_model);
  material.force_mix = m.force_mix;
  material.density = m.density;
  material.friction = Eigen::Vector3f(m.friction[0], m.friction[1], m.friction[2]);
  material.condim = m.condim;
  return material;
}

}  // namespace

std::expected<Shape, std::string> LowGeomBuilder::collider_shape(const Geometry& g) const {
  const auto& s = g.size;
  switch (g.shape) {
    case ShapeType::Sphere:
      return Shape{Shape::Sphere{s[0]}};
    case ShapeType::Cylinder:
      return Shape{Shape::Cylinder{s[1], s[0]}};
    case ShapeType::Capsule:
      return Shape{Shape::Capsule{s[1], s[0]}};
    case ShapeType::Box:
      return Shape{Shape::Cuboid{Eigen::Vector3f(s[0], s[1], s[2])}};
    case ShapeType::Ellipsoid:
      return Shape{Shape::Ellipsoid{Eigen::Vector3f(s[0], s[1], s[2])}};
    case ShapeType::Plane:
    case ShapeType::InfinitePlane:
      return Shape{Shape::InfinitePlane{}};
    case ShapeType::HField: {
      if (!g.hfield) return std::unexpected("hfield path is not specified");
      const std::optional<std::size_t> index = hfields_.index_of(*g.hfield);
      if (!index) return std::unexpected(fmt::format("hfield not found in vsd assets: {}", *g.hfield));
      return Shape{Shape::HField{*index}};
    }
    case ShapeType::Mesh:
    case ShapeType::Sdf:
      if (!g.mesh) return std::unexpected("mesh path is not specified");
      return std::unexpected(fmt::format("mesh not found in vsd assets: {}", *g.mesh));
  }
  return std::unexpected("unknown shape type");
}

std::expected<void, std::string> LowGeomBuilder::add_geom(const Geometry& g, std::uint64_t geom_index,
                                                          core_collider::BodyRef owner) {
  const std::uint64_t material_index = builder_.add_material(material_of(g));
  const std::uint64_t first = builder_.scene.colliders.size();
  if (g.collision_mask.collide_with != 0 || g.collision_mask.collide_group != 0) {
    auto shape = collider_shape(g);
    if (!shape) return std::unexpected(std::move(shape.error()));
    core_collider::Collider collider;
    collider.parent = owner;
    collider.shape = *shape;
    collider.material_index = material_index;
    collider.collision_mask = {g.collision_mask.collide_group, g.collision_mask.collide_with};
    collider.rotation = g.orientation;
    collider.translation = g.position;
    collider.priority = g.priority;
    collider.margin = g.margin;
    collider.gap = g.gap;
    builder_.add_collider(collider);
  }
  low_maps_.at(geom_index) = {first, builder_.scene.colliders.size() - first, material_index};
  return {};
}

}  // namespace tarvensim_hl::compile::linktree::detail
