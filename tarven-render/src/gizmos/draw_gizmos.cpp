/*
 * Draws the records held in the world's GizmosCommands resource into the default gizmo buffer,
 * choosing the call by shape through DrawShape. The records are read and not removed, so the same
 * set is drawn again on each run until another GizmosCommands replaces the resource. Spheres,
 * boxes, cylinders, capsules, rectangles and grids are placed by the record's position and
 * rotation; rays, lines, arrows and axes carry their own points and ignore both.
 */
#include "tarven_render/gizmos/draw_gizmos.hpp"

#include <array>

#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"

namespace tarven_render::gizmos {

namespace {

namespace afg = app_framework::gizmos;

// Translating first and rotating second means a local point is turned and then moved. With
// position (1, 0, 0) and a quarter turn about z, the local point (1, 0, 0) ends at (1, 1, 0).
Eigen::Isometry3f placement_of(const GizmoDraw& draw) {
  Eigen::Isometry3f placement = Eigen::Isometry3f::Identity();
  placement.translate(draw.position);
  placement.rotate(draw.rotation);
  return placement;
}

/// Draws one record into `buffer`; the shapes' own tessellation is the framework's,
/// with 32 segments per circle and 5 sides for cylinders and capsules.
struct DrawShape {
  // Both members are references, so a DrawShape is meant to live only for the visit of one record.
  afg::GizmoBuffer& buffer;
  const GizmoDraw& draw;

  void operator()(const SphereShape& s) const { buffer.sphere(placement_of(draw), s.radius, draw.color, 32); }
  void operator()(const CuboidShape& s) const { buffer.cuboid(s.half_size, placement_of(draw), draw.color); }
  void operator()(const CylinderShape& s) const {
    buffer.cylinder(s.radius, s.half_height, placement_of(draw), draw.color, 5, 32);
  }
  void operator()(const CapsuleShape& s) const {
    buffer.capsule(s.radius, s.half_length, placement_of(draw), draw.color, 5, 32);
  }
  /// The closed outline through (±width/2, ±height/2, 0).
  void operator()(const RectShape& s) const {
    const Eigen::Isometry3f placement = placement_of(draw);
    const float x = s.width / 2.0f, y = s.height / 2.0f;
    // The first corner is repeated at the end because a line strip joins only neighbouring points.
    // A 2 by 4 rectangle runs (-1, -2), (1, -2), (1, 2), (-1, 2) and back to (-1, -2).
    const std::array<Eigen::Vector3f, 5> outline{placement * Eigen::Vector3f(-x, -y, 0.0f),
                                                 placement * Eigen::Vector3f(x, -y, 0.0f),
                                                 placement * Eigen::Vector3f(x, y, 0.0f),
                                                 placement * Eigen::Vector3f(-x, y, 0.0f),
                                                 placement * Eigen::Vector3f(-x, -y, 0.0f)};
    buffer.linestrip(outline, draw.color);
  }
  void operator()(const GridShape& s) const {
    buffer.grid_3d(placement_of(draw), s.cell_count, s.spacing, draw.color, false);
  }
  // The vector is relative to the start: from (0, 0, 1) with vector (0, 0, 2) the line ends at (0,
  // 0, 3).
  void operator()(const RayShape& s) const { buffer.line(s.start, s.start + s.vector, draw.color); }
  void operator()(const LineShape& s) const { buffer.line(s.start, s.end, draw.color); }
  /// The head is a tenth of the arrow's length.
  void operator()(const ArrowShape& s) const { buffer.arrow(s.start, s.end, draw.color); }
  /// sRGB red, green (128/255) and blue arrows along the rotated axes.
  void operator()(const AxesShape& s) const {
    const std::array<std::array<float, 4>, 3> srgb{{{1.0f, 0.0f, 0.0f, 1.0f},
                                                    {0.0f, 128.0f / 255.0f, 0.0f, 1.0f},
                                                    {0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int axis = 0; axis < 3; ++axis) {
      // The axis is scaled, then rotated, then moved. With length 0.5 and a quarter turn about z,
      // the red arrow ends 0.5 along y from the position.
      const Eigen::Vector3f tip = s.position + s.rotation * (Eigen::Vector3f::Unit(axis) * s.length);
      buffer.arrow(s.position, tip, LinearRgba::from_srgba(srgb[axis]));
    }
  }
};

}  // namespace

void draw_gizmos(app_framework::ecs::World& world) {
  const GizmosCommands& commands = world.resource<GizmosCommands>();
  afg::GizmoBuffer& buffer = world.resource<afg::Gizmos<afg::DefaultGizmoConfigGroup>>();
  for (const GizmoDraw& draw : commands.draws) std::visit(DrawShape{buffer, draw}, draw.shape);
}

}  // namespace tarven_render::gizmos
