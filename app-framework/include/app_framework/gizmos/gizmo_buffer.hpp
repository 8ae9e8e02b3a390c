#pragma once

// Immediate-mode gizmos: the lines a frame draws. Systems add shapes to the buffer of a
// configuration group (the resource Gizmos<G>); the buffer is emptied at the start of
// every frame (First), so a gizmo lasts the frame it was drawn in. Line lists hold
// segment pairs; line strips hold their points one after another, and a NaN point
// (a point with a NaN coordinate) ends one strip and starts the next.
//
// Wire shapes are placed by an isometry. Their local axes: sphere, three great circles in
// the local XY, YZ and ZX planes; cuboid, the twelve edges of the box at ±half sizes;
// capsule and cylinder, around the local Y axis; ellipse and grid, in the local XY plane.

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/render/camera.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::gizmos {

using render::LinearRgba;

/// One straight piece of a line as it is drawn: its ends and their colours.
struct GizmoSegment {
  Eigen::Vector3f start, end;
  LinearRgba start_color, end_color;
};

class GizmoBuffer {
public:
  void line(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color);
  void line_gradient(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba start_color,
                     LinearRgba end_color);
  /// The points joined in order in one colour; a NaN point leaves a gap.
  void linestrip(std::span<const Eigen::Vector3f> points, LinearRgba color);
  /// A shaft from `start` to `end` and a head at `end` of four lines `tip_length` long,
  /// at 45° to the shaft; a negative tip length means a tenth of the arrow's length.
  void arrow(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color, float tip_length = -1.0f);
  void sphere(const Eigen::Isometry3f& isometry, float radius, LinearRgba color, std::uint32_t resolution = 32);
  void cuboid(const Eigen::Vector3f& half_sizes, const Eigen::Isometry3f& isometry, LinearRgba color);
  /// Rings of `ring_resolution` segments at ±half_length, `resolution` meridians each made
  /// of a straight side and two quarter arcs over the hemispherical caps.
  void capsule(float radius, float half_length, const Eigen::Isometry3f& isometry, LinearRgba color,
               std::uint32_t resolution = 5, std::uint32_t ring_resolution = 32);
  /// Rings of `ring_resolution` segments at ±half_height joined by `resolution` straight sides.
  void cylinder(float radius, float half_height, const Eigen::Isometry3f& isometry, LinearRgba color,
                std::uint32_t resolution = 5, std::uint32_t ring_resolution = 32);
  void ellipse(const Eigen::Isometry3f& isometry, const Eigen::Vector2f& half_size, LinearRgba color,
               std::uint32_t resolution = 32);
  /// A grid of cell_count cells of `spacing`, centred on the isometry's origin in its XY
  /// plane. Without outer edges only the lines between cells are drawn.
  void grid(const Eigen::Isometry3f& isometry, const Eigen::Vector2<std::uint32_t>& cell_count,
            const Eigen::Vector2f& spacing, LinearRgba color, bool outer_edges = false);
  /// The 3-D form: lines along each axis through the grid points of the other two. An
  /// axis with 0 cells is flat (its one grid point is the centre).
  void grid_3d(const Eigen::Isometry3f& isometry, const Eigen::Vector3<std::uint32_t>& cell_count,
               const Eigen::Vector3f& spacing, LinearRgba color, bool outer_edges = false);

  /// The segments to draw this frame: the line list's, then each strip's between
  /// neighbouring points that are not NaN.
  std::vector<GizmoSegment> segments() const;
  bool empty() const { return list_positions_.empty() && strip_positions_.empty(); }
  void clear();

private:
  void circle_strip(const Eigen::Isometry3f& isometry, const Eigen::Vector3f& axis_a, const Eigen::Vector3f& axis_b,
                    float begin, float end, std::uint32_t segments, LinearRgba color);
  void end_strip();

  std::vector<Eigen::Vector3f> list_positions_;
  std::vector<LinearRgba> list_colors_;
  std::vector<Eigen::Vector3f> strip_positions_;
  std::vector<LinearRgba> strip_colors_;
};

/// The buffer of group G (a main-world resource added with the group).
template <class G>
struct Gizmos : GizmoBuffer {};

}  // namespace app_framework::gizmos

template <class G>
struct tarven_utils::TypeName<app_framework::gizmos::Gizmos<G>>
    : tarven_utils::GenericTypeName<"app_framework::gizmos::Gizmos", G> {};
