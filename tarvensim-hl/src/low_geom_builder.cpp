/*
 * Turns each descriptor geometry into one engine material and zero or more colliders, and records
 * which ones belong to it. Primitive shapes map to one collider at the geometry's pose, while mesh
 * and SDF shapes are looked up among the cooked artifacts and may yield several. Everything is
 * appended to the shared scene builder, so the recorded ranges are positions in its collider list.
 * Errors are returned as text that names the geometry where several could be meant.
 */
#include "low_geom_builder.hpp"

#include <variant>

#include <fmt/core.h>

#include "force_model.hpp"
#include "tarvensim_hl/asset/mesh_placement.hpp"
#include "tarvensim_hl/compile/force_model_check.hpp"
#include "tarvensim_hl/model/inertial/inertial.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_hl::compile::linktree::detail {

namespace core_collider = tarvensim_core::model::collider;
namespace artifact = tarvensim_mesh_cooking::pipeline::artifact;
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

/// The geometry's name quoted, or its index.
std::string geom_label(const Geometry& g, std::uint64_t geom_index) {
  // The index form, such as #3, keeps unnamed geometries distinguishable in error texts.
  return g.name ? tarven_utils::text::debug(*g.name) : fmt::format("#{}", geom_index);
}

}  // namespace

// Resolves a mesh or SDF geometry in two steps: its pose from the source mesh's transform, then
// its shapes from the cooked instance ids. All shapes of one geometry share the same pose.
std::expected<std::vector<LowGeomBuilder::PlacedShape>, std::string> LowGeomBuilder::cooked_shapes(
    const Geometry& g, std::uint64_t geom_index) const {
  if (!g.mesh) return std::unexpected("mesh path is not specified");
  const auto not_found = fmt::format("mesh not found in vsd assets: {}", *g.mesh);
  // A scene without any mesh set reports the same error as a set lacking this mesh.
  if (meshes_ == nullptr) return std::unexpected(not_found);
  const auto source = meshes_->mesh_source(*g.mesh);
  if (!source) return std::unexpected(not_found);

  // The cooked shapes hold the scaled mesh s ⊙ v; placed in the geometry by the mesh's
  // transform, then by the geometry's pose. A transform that would shear them has been
  // applied to the mesh before cooking, so the error below is left to meshes cooked
  // elsewhere.
  const auto& transform = source->info.transform;
  // The mesh's own scale and the geometry's scale act together, and the placement must suit their
  // combination.
  const auto scale = tarvensim_hl::asset::combined_mesh_scale(transform.scale, g.mesh_scale);
  const auto placement = tarvensim_hl::asset::scaled_mesh_placement(transform, scale);
  if (!placement) {
    using tarven_utils::text::debug;
    return std::unexpected(fmt::format(
        "mesh geom {} cannot place its collision shapes: the rotation of mesh {} turns its scale [{}, {}, {}] into "
        "a shear",
        geom_label(g, geom_index), *g.mesh, debug(scale->x()), debug(scale->y()), debug(scale->z())));
  }
  const Eigen::Quaternionf rotation = g.orientation * placement->rotation;
  // The offset is turned by the geometry before being added: position (1, 0, 0), a quarter turn
  // about z and offset (1, 0, 0) give (1, 1, 0).
  const Eigen::Vector3f position = g.position + g.orientation * placement->translation;

  const bool is_sdf = g.shape == ShapeType::Sdf;
  const std::string missing =
      is_sdf ? fmt::format("missing cooked SDF octree ids for sdf geom {}", geom_label(g, geom_index))
             : fmt::format("missing cooked convex hull ids for mesh geom {}", geom_label(g, geom_index));
  // The lookup key takes the geometry's own scale, not the combined one above; the mesh's
  // transform is implied by the mesh path in the key.
  const auto scale_key = tarvensim_mesh_cooking::pipeline::key::mesh_scale_key(g.mesh_scale);
  if (!scale_key) return std::unexpected(missing);
  // is_sdf belongs to the key, so one mesh used both as a hull shape and as an SDF has separate
  // entries.
  const auto entry = artifacts_.usage_instance_ids.find({*scale_key, *g.mesh, is_sdf});
  if (entry == artifacts_.usage_instance_ids.end()) return std::unexpected(missing);

  std::vector<PlacedShape> shapes;
  auto hull = [&](std::size_t id) { shapes.push_back({Shape{Shape::ConvexHull{id}}, rotation, position}); };
  for (const std::size_t instance_id : entry->second) {
    // An id out of range, or an artifact of the wrong kind below, is reported like an entry that
    // was never cooked.
    if (instance_id >= artifacts_.instances.size()) return std::unexpected(missing);
    const auto& instance = artifacts_.instances[instance_id];
    if (is_sdf) {
      const auto* sdf = std::get_if<artifact::Sdf>(&instance);
      if (sdf == nullptr) return std::unexpected(missing);
      shapes.push_back({Shape{Shape::Sdf{sdf->sdf_octree}}, rotation, position});
    } else if (const auto* range = std::get_if<artifact::ConvexDecomposition>(&instance)) {
      // The range is half open: first_hull 4 and end_hull 7 give hulls 4, 5 and 6, each its own
      // collider.
      for (std::size_t id = range->first_hull; id < range->end_hull; ++id) hull(id);
    } else if (const auto* single = std::get_if<artifact::SingleConvex>(&instance)) {
      hull(single->hull);
    } else if (const auto* box = std::get_if<artifact::AabbFallback>(&instance)) {
      hull(box->hull);
    } else {
      return std::unexpected(missing);
    }
  }
  return shapes;
}

// Chooses the engine shapes for one geometry; sizes are checked before the switch so that the
// cases can read them without further tests.
std::expected<std::vector<LowGeomBuilder::PlacedShape>, std::string> LowGeomBuilder::collider_shapes(
    const Geometry& g, std::uint64_t geom_index) const {
  // The collision shapes take only sizes that define them.
  if (auto sized = model::inertial::check_primitive_size(g); !sized) {
    return std::unexpected(fmt::format("invalid size of geom {}: {}", geom_label(g, geom_index), sized.error()));
  }
  const auto& s = g.size;
  // Wraps a primitive as a one-element list at the geometry's own pose, so that add_geom treats
  // primitives and meshes alike.
  auto one = [&](Shape shape) { return std::vector<PlacedShape>{{shape, g.orientation, g.position}}; };
  switch (g.shape) {
    case ShapeType::Sphere:
      return one(Shape{Shape::Sphere{s[0]}});
    case ShapeType::Cylinder:
      // The engine shape takes the two sizes in the opposite order to the descriptor: size (0.1,
      // 0.5) becomes Cylinder{0.5, 0.1}. The capsule below does the same.
      return one(Shape{Shape::Cylinder{s[1], s[0]}});
    case ShapeType::Capsule:
      return one(Shape{Shape::Capsule{s[1], s[0]}});
    case ShapeType::Box:
      return one(Shape{Shape::Cuboid{Eigen::Vector3f(s[0], s[1], s[2])}});
    case ShapeType::Ellipsoid:
      return one(Shape{Shape::Ellipsoid{Eigen::Vector3f(s[0], s[1], s[2])}});
    case ShapeType::Plane:
    case ShapeType::InfinitePlane:
      // Both plane types collide as unbounded planes; a size written on a plane has no effect on
      // its collider.
      return one(Shape{Shape::InfinitePlane{}});
    case ShapeType::HField: {
      if (!g.hfield) return std::unexpected("hfield path is not specified");
      const std::optional<std::size_t> index = hfields_.index_of(*g.hfield);
      if (!index) return std::unexpected(fmt::format("hfield not found in vsd assets: {}", *g.hfield));
      // The collider stores the height field's index in the asset set, not the data, so the set's
      // order must match what the engine uses.
      return one(Shape{Shape::HField{*index}});
    }
    case ShapeType::Mesh:
    case ShapeType::Sdf:
      return cooked_shapes(g, geom_index);
  }
  // Reached only by a value that no case above handles.
  return std::unexpected("unknown shape type");
}

// The material is added even for a geometry that cannot collide, so every successful call leaves a
// valid material index in the low map.
std::expected<void, std::string> LowGeomBuilder::add_geom(const Geometry& g, std::uint64_t geom_index,
                                                          core_collider::BodyRef owner) {
  // Contact rows evaluate the material's force model mid-step: a curve they cannot
  // evaluate is refused here.
  core_collider::PhysMaterial material = material_of(g);
  // Checked before anything is appended, so a refused material never enters the builder.
  if (auto problem = force_model_problem(material.contact_model)) {
    return std::unexpected(
        fmt::format("Invalid force model of {}: {}", record_owner("geometry", g.name, geom_index), *problem));
  }
  const std::uint64_t material_index = builder_.add_material(std::move(material));
  // Taken before the loop: the new colliders occupy consecutive places from here.
  const std::uint64_t first = builder_.scene.colliders.size();
  // With both mask fields zero the shapes are not resolved at all, so a missing mesh or a bad size
  // goes unreported and the range stays empty.
  if (g.collision_mask.collide_with != 0 || g.collision_mask.collide_group != 0) {
    auto shapes = collider_shapes(g, geom_index);
    if (!shapes) return std::unexpected(std::move(shapes.error()));
    for (const PlacedShape& placed : *shapes) {
      core_collider::Collider collider;
      collider.parent = owner;
      collider.shape = placed.shape;
      collider.material_index = material_index;
      // The collider's mask takes the group first and the collide-with bits second.
      collider.collision_mask = {g.collision_mask.collide_group, g.collision_mask.collide_with};
      collider.rotation = placed.rotation;
      collider.translation = placed.position;
      collider.priority = g.priority;
      collider.margin = g.margin;
      collider.gap = g.gap;
      builder_.add_collider(collider);
    }
  }
  // The count is the builder's growth: first = 5 and three hulls leave a size of 8 and the entry
  // {5, 3, material}. An index beyond the geometry count given at construction throws.
  low_maps_.at(geom_index) = {first, builder_.scene.colliders.size() - first, material_index};
  return {};
}

}  // namespace tarvensim_hl::compile::linktree::detail
