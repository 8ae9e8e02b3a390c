#pragma once

// One debug shape to draw: a fixed-size record of its kind, its shape data, its
// placement and its linear colour. The kind is the index of the shape in `GizmoShape`:
//   0 sphere, 1 cuboid, 2 cylinder, 3 capsule, 4 rectangle, 5 grid, 6 ray, 7 line,
//   8 arrow, 9 axes.

#include <cstdint>
#include <variant>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/render/camera.hpp"

namespace tarven_render::gizmos {

using app_framework::render::LinearRgba;

struct SphereShape {
  float radius = 0.0f;
};
struct CuboidShape {
  Eigen::Vector3f half_size = Eigen::Vector3f::Zero();
};
/// Axis along the local Y axis of its placement.
struct CylinderShape {
  float radius = 0.0f;
  float half_height = 0.0f;
};
/// Axis along the local Y axis of its placement; `half_length` is the straight part's.
struct CapsuleShape {
  float radius = 0.0f;
  float half_length = 0.0f;
};
/// Full extents in the local XY plane.
struct RectShape {
  float width = 0.0f;
  float height = 0.0f;
};
struct GridShape {
  Eigen::Vector3<std::uint32_t> cell_count = Eigen::Vector3<std::uint32_t>::Zero();
  Eigen::Vector3f spacing = Eigen::Vector3f::Zero();
};
struct RayShape {
  Eigen::Vector3f start = Eigen::Vector3f::Zero();
  Eigen::Vector3f vector = Eigen::Vector3f::Zero();
};
struct LineShape {
  Eigen::Vector3f start = Eigen::Vector3f::Zero();
  Eigen::Vector3f end = Eigen::Vector3f::Zero();
};
struct ArrowShape {
  Eigen::Vector3f start = Eigen::Vector3f::Zero();
  Eigen::Vector3f end = Eigen::Vector3f::Zero();
};
/// Carries its own pose; the record's placement and colour are not read.
struct AxesShape {
  float length = 0.0f;
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
};

using GizmoShape = std::variant<SphereShape, CuboidShape, CylinderShape, CapsuleShape, RectShape, GridShape, RayShape,
                                LineShape, ArrowShape, AxesShape>;

struct GizmoDraw {
  GizmoShape shape;
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  LinearRgba color;

  std::uint32_t kind() const { return static_cast<std::uint32_t>(shape.index()); }
};

/// The caller's rotation q = (x, y, z, w) turned by +90° about its own X axis,
/// q · (√½, 0, 0, √½) = √½ · (w + x, y + z, z − y, w − x): the cylinder and capsule
/// primitives stand along their local Y, so the shape's axis ends up along q's local Z.
Eigen::Quaternionf upright_about_local_z(const Eigen::Quaternionf& q);

}  // namespace tarven_render::gizmos
