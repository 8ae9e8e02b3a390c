/*
 * Turns one geometry prim of a simple shape into a geom with half sizes, a pose and collision,
 * visual and physics attributes. convert_primitive finds the prim's transform relative to an
 * ancestor, folds the absolute scale into half sizes through primitive_shape, and hands both to
 * build_primitive_geom. Shapes with an axis are sized in a frame where that axis is Z, and
 * axis_alignment supplies the rotation that carries Z onto the authored axis. The sizes and the
 * rotation must therefore follow the same axis convention.
 */
#include "usd2vsd_rs/geometry/primitive_geom.hpp"

#include <cmath>
#include <type_traits>
#include <variant>

#include "tarven_utils/fault.hpp"
#include "usd2vsd_rs/geometry/geom_attributes.hpp"

namespace usd2vsd_rs::geometry {

namespace geom = velkora_scene_descriptor::multibody::geom;
namespace shapes = velkora_usd_scene::usd_geometry;
using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdGeomAxis;
using velkora_usd_scene::UsdGeometry;

namespace {

Eigen::Vector3f unit_axis(UsdGeomAxis axis) {
  switch (axis) {
    case UsdGeomAxis::X: return Eigen::Vector3f::UnitX();
    case UsdGeomAxis::Y: return Eigen::Vector3f::UnitY();
    case UsdGeomAxis::Z: return Eigen::Vector3f::UnitZ();
  }
  // The switch has no default, so control gets here only with a value outside the three
  // enumerators.
  tarven_utils::fault("unknown UsdGeom axis");
}

/// The absolute scale along a capsule's or cylinder's axis and across it.
struct AxisScales {
  float along;
  // The two axes left over, in x, y, z order. Only their mean is used, so swapping them changes
  // nothing.
  float first;
  float second;
};

AxisScales axis_scales(UsdGeomAxis axis, const Eigen::Vector3f& s) {
  switch (axis) {
    case UsdGeomAxis::X: return {s.x(), s.y(), s.z()};
    case UsdGeomAxis::Y: return {s.y(), s.x(), s.z()};
    case UsdGeomAxis::Z: return {s.z(), s.x(), s.y()};
  }
  tarven_utils::fault("unknown UsdGeom axis");
}

/// The absolute scale along a plane's width (u) and length (v): X gives (z, y), Y gives
/// (x, z), Z gives (x, y).
struct PlaneScales {
  float u;
  float v;
};

// The pairs mirror the rotation from axis_alignment. For X that rotation carries local x onto -Z
// and leaves y in place, so the width takes the z scale and the length the y scale. A change to
// one needs the same change in the other.
PlaneScales plane_scales(UsdGeomAxis axis, const Eigen::Vector3f& s) {
  switch (axis) {
    case UsdGeomAxis::X: return {s.z(), s.y()};
    case UsdGeomAxis::Y: return {s.x(), s.z()};
    case UsdGeomAxis::Z: return {s.x(), s.y()};
  }
  tarven_utils::fault("unknown UsdGeom axis");
}

struct PrimitiveShape {
  geom::ShapeType shape;
  // A box fills all three slots, a sphere only the radius, a capsule or cylinder the radius and
  // half height, and a plane half width and half length. Unused slots are 0.
  std::array<float, 3> half_sizes;
  Eigen::Quaternionf alignment = Eigen::Quaternionf::Identity();
};

/// Half sizes from the authored numbers, narrowed to single precision, and |scale|.
PrimitiveShape primitive_shape(const velkora_usd_scene::UsdGeometryKind& kind, const Eigen::Vector3f& s) {
  return std::visit(
      [&](const auto& k) -> PrimitiveShape {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, shapes::Cube>) {
          const float half = static_cast<float>(k.size) / 2.0f;
          return {geom::ShapeType::Box, {half * s.x(), half * s.y(), half * s.z()}};
        } else if constexpr (std::is_same_v<K, shapes::Sphere>) {
          // A sphere has a single radius, so uneven scale is averaged: radius 1 with scale (1, 2,
          // 3) gives 2.
          return {geom::ShapeType::Sphere, {static_cast<float>(k.radius) * ((s.x() + s.y() + s.z()) / 3.0f), 0, 0}};
        } else if constexpr (std::is_same_v<K, shapes::Capsule> || std::is_same_v<K, shapes::Cylinder>) {
          // The cross-axis scales are averaged to keep the section round. Axis X, radius 0.5,
          // height 2 and scale (3, 1, 2) give radius 0.5 * 1.5 = 0.75 and half height 1 * 3 = 3.
          const AxisScales a = axis_scales(k.axis, s);
          const auto shape = std::is_same_v<K, shapes::Capsule> ? geom::ShapeType::Capsule : geom::ShapeType::Cylinder;
          return {shape,
                  {static_cast<float>(k.radius) * ((a.first + a.second) / 2.0f),
                   static_cast<float>(k.height) / 2.0f * a.along, 0},
                  axis_alignment(k.axis)};
        } else if constexpr (std::is_same_v<K, shapes::Plane>) {
          const PlaneScales p = plane_scales(k.axis, s);
          return {geom::ShapeType::Plane,
                  {static_cast<float>(k.width) / 2.0f * p.u, static_cast<float>(k.length) / 2.0f * p.v, 0},
                  axis_alignment(k.axis)};
        } else {
          // The visitor must compile for every alternative of the kind, so the remaining ones
          // fault at run time.
          tarven_utils::fault("a mesh is no primitive");
        }
      },
      kind);
}

}  // namespace

Eigen::Quaternionf axis_alignment(UsdGeomAxis axis) {
  // Rotation about c/|c| by acos(Z · n) with c = Z × n; none when n is (almost) Z.
  const Eigen::Vector3f z = Eigen::Vector3f::UnitZ();
  const Eigen::Vector3f n = unit_axis(axis);
  const Eigen::Vector3f c = z.cross(n);
  const float dot = z.dot(n);
  // For Z the cross product is zero, and returning here avoids dividing by its zero norm below. X
  // and Y give a dot product of 0, hence a quarter turn about +Y and -X respectively.
  if (c.squaredNorm() <= 1.4210855e-14f || dot >= 1.0f) return Eigen::Quaternionf::Identity();
  return Eigen::Quaternionf(Eigen::AngleAxisf(std::acos(dot), c / c.norm()));
}

// The scale in `relative` is not read here, so `half_sizes` must already include it.
geom::Geometry build_primitive_geom(const UsdGeometry& geometry, std::optional<std::string_view> ancestor,
                                    const graph::SceneGraph& graph, const util::PrimPose& relative,
                                    geom::ShapeType shape, const std::array<float, 3>& half_sizes,
                                    const Eigen::Quaternionf& alignment) {
  const velkora_usd_scene::UsdPhysicsCollision* governing = effective_collision(geometry, ancestor, graph);
  // Without a governing collision, or with a flag that is not true, the geom does not collide; the
  // mask, physics material and margin all follow from this one value.
  const bool collides = governing && governing->collision_enabled == true;
  geom::Geometry out;
  out.name = geometry.path;
  out.shape = shape;
  out.position = relative.translation;
  // The alignment acts first, in the shape's own frame, and the prim's rotation follows. The
  // reverse order would give another pose whenever the two do not commute.
  out.orientation = relative.rotation * alignment;
  out.size = half_sizes;
  out.collision_mask = collision_mask(collides);
  out.visual.material = visual_material_key(graph, geometry.material_binding.material_path);
  out.visual.group = render_group(geometry.renderable);
  out.physics_material = physics_material(graph, geometry, collides);
  out.margin = collides && governing->contact_offset ? static_cast<float>(*governing->contact_offset) : 0.0f;
  return out;
}

std::expected<geom::Geometry, MessageError> convert_primitive(const velkora_usd_scene::UsdStage& stage,
                                                              const UsdGeometry& geometry,
                                                              std::optional<std::string_view> ancestor,
                                                              const graph::SceneGraph& graph) {
  auto relative = util::relative_transform(stage, geometry.path, ancestor);
  if (!relative) return std::unexpected(relative.error());
  // Half sizes must not be negative, so a mirroring scale of -2 sizes the shape like 2.
  const PrimitiveShape primitive = primitive_shape(geometry.kind, relative->scale.cwiseAbs());
  return build_primitive_geom(geometry, ancestor, graph, *relative, primitive.shape, primitive.half_sizes,
                              primitive.alignment);
}

}  // namespace usd2vsd_rs::geometry
