#pragma once

// Collision and visual shapes with their materials.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/force/constraint_force_model.hpp"
#include "velkora_scene_descriptor/physics/inertia.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"

namespace velkora_scene_descriptor::multibody::geom {

/// Shape kind; `size` holds half-sizes read per kind.
enum class ShapeType : std::uint8_t {
  /// Half extents along x and y.
  Plane = 0,
  /// Radius.
  Sphere = 1,
  /// Radius, half height.
  Capsule = 2,
  /// Radius, half height.
  Cylinder = 3,
  /// Half extents along x, y and z.
  Box = 4,
  /// Semi-axes along x, y and z.
  Ellipsoid = 5,
  /// `mesh` and `mesh_scale`; size ignored.
  Mesh = 6,
  /// `hfield`; size ignored.
  HField = 7,
  InfinitePlane = 8,
  /// `mesh`, always cooked into a signed distance field.
  Sdf = 9,
};

constexpr auto serde_declaration(std::type_identity<ShapeType>) {
  return serde::unit_enum<ShapeType>("ShapeType", "Plane", "Sphere", "Capsule", "Cylinder", "Box", "Ellipsoid",
                                     "Mesh", "HField", "InfinitePlane", "Sdf");
}

/// Collision filtering: two geometries may collide when each one's `collide_with` shares a
/// bit with the other's `collide_group`.
struct CollisionMask {
  std::uint32_t collide_group = 1;
  std::uint32_t collide_with = 1;

  /// "group: <32 binary digits>, \n collide_with: <32 binary digits>".
  std::string display() const;
};

constexpr auto serde_declaration(std::type_identity<CollisionMask>) {
  using namespace serde;
  return record<CollisionMask>("CollisionMask", field("collide_group", &CollisionMask::collide_group),
                               field("collide_with", &CollisionMask::collide_with));
}

struct GeomVisualAttrs {
  /// A render material of the world's assets.
  std::optional<std::string> material;
  std::optional<visuals::Color> color;
  /// Groups 0, 1 and 2 are shown by default; the largest group is 7.
  std::uint8_t group = 0;
};

constexpr auto serde_declaration(std::type_identity<GeomVisualAttrs>) {
  using namespace serde;
  return record<GeomVisualAttrs>("GeomVisualAttrs", field("material", &GeomVisualAttrs::material),
                                 field("color", &GeomVisualAttrs::color), field("group", &GeomVisualAttrs::group));
}

/// Contact and friction material.
struct PhysicsMaterial {
  force::ConstraintForceModel contact_model = force::ImpedanceModel{};
  /// Weight of this material's force model when two touching materials are blended.
  float force_mix = 1.0f;
  /// Infers the mass from the shape when `inertial` has none.
  float density = 1000.0f;
  /// Sliding, torsional and rolling coefficients.
  std::array<float, 3> friction{1.0f, 0.005f, 0.0001f};
  /// Contact dimensionality; a contact takes the larger of its two geometries'.
  std::uint8_t condim = 3;
};

constexpr auto serde_declaration(std::type_identity<PhysicsMaterial>) {
  using namespace serde;
  using P = PhysicsMaterial;
  return record<P>("PhysicsMaterial", field("contact_model", &P::contact_model), field("force_mix", &P::force_mix),
                   field("density", &P::density), field("friction", &P::friction), field("condim", &P::condim));
}

struct Geometry {
  std::optional<std::string> name;
  /// At unequal priorities the higher one's contact properties are used.
  std::uint32_t priority = 0;
  ShapeType shape = ShapeType::Sphere;
  /// In the owner's frame (the link, or the world for a world-level geometry).
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// x, y, z, w; not normalised.
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  /// A mesh asset; a primitive shape naming one is fitted to it.
  std::optional<std::string> mesh;
  std::optional<Eigen::Vector3f> mesh_scale;
  /// A height-field asset, for `HField`.
  std::optional<std::string> hfield;
  std::array<float, 3> size{};
  CollisionMask collision_mask;
  GeomVisualAttrs visual;
  physics::Inertia inertial;
  PhysicsMaterial physics_material;
  /// With `gap`, the distance threshold of this geometry's contacts.
  float margin = 0.0f;
  float gap = 0.0f;

  /// A mass of exactly zero (−0 included) may not come with an authored `pos`,
  /// `orientation` or `diag_inertia`: "zero mass cannot be combined with authored
  /// inertial component(s): {}" listing the present ones in that order.
  std::expected<void, std::string> validate_inertial() const;

  /// The name when present; unless `keep_asset_names`, also `mesh`, `hfield` and the
  /// visual material, each when present.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<Geometry>) {
  using namespace serde;
  using G = Geometry;
  return record_with_default<G>(
      "Geometry", field("name", &G::name), field("priority", &G::priority), field("shape", &G::shape),
      field("position", &G::position), field("orientation", &G::orientation), field("mesh", &G::mesh),
      field("mesh_scale", &G::mesh_scale), field("hfield", &G::hfield), field("size", &G::size),
      field("collision_mask", &G::collision_mask), field("visual", &G::visual), field("inertial", &G::inertial),
      field("physics_material", &G::physics_material), field("margin", &G::margin), field("gap", &G::gap));
}

}  // namespace velkora_scene_descriptor::multibody::geom
