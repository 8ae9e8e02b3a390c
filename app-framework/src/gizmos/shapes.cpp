// The wire shapes of GizmoBuffer, each made of line-list segments and strips.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app_framework/gizmos/gizmo_buffer.hpp"

namespace app_framework::gizmos {

namespace {

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

/// The grid coordinates along one axis of `cells` cells of `spacing`, centred on 0:
/// the inner ones, or all with the outer edges; a flat axis (0 cells) has only 0.
std::vector<float> grid_coordinates(std::uint32_t cells, float spacing, bool outer_edges) {
  // Returning here also keeps cells - 1 from wrapping below zero.
  if (cells == 0) return {0.0f};
  std::vector<float> out;
  // Four cells of spacing 1 give -1, 0, 1, or -2 to 2 with the outer edges. One cell without outer
  // edges gives an empty list, because first is 1 and last is 0.
  const std::uint32_t first = outer_edges ? 0 : 1, last = outer_edges ? cells : cells - 1;
  for (std::uint32_t i = first; i <= last; ++i)
    out.push_back((static_cast<float>(i) - static_cast<float>(cells) / 2.0f) * spacing);
  return out;
}

}  // namespace

// The axes carry the size: equal perpendicular axes of length r trace a circle of radius r, and
// unequal ones an ellipse. Callers pass a full turn for rings and a quarter turn for capsule caps.
void GizmoBuffer::circle_strip(const Eigen::Isometry3f& isometry, const Eigen::Vector3f& axis_a,
                               const Eigen::Vector3f& axis_b, float begin, float end, std::uint32_t segments,
                               LinearRgba color) {
  // The points isometry · (cos t · a + sin t · b) for t from begin to end.
  segments = std::max(segments, 1u);
  // Both ends are included, so n segments need n + 1 points; over a full turn the last point falls
  // back on the first and closes the ring.
  for (std::uint32_t i = 0; i <= segments; ++i) {
    const float t = begin + (end - begin) * static_cast<float>(i) / static_cast<float>(segments);
    strip_positions_.push_back(isometry * (std::cos(t) * axis_a + std::sin(t) * axis_b));
    strip_colors_.push_back(color);
  }
  end_strip();
}

void GizmoBuffer::arrow(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color, float tip_length) {
  line(start, end, color);
  const Eigen::Vector3f shaft = end - start;
  const float length = shaft.norm();
  // A zero-length shaft has no direction, and the division below would yield NaN.
  if (length == 0.0f) return;
  // A negative tip length asks for the default, a tenth of the shaft.
  const float tip = tip_length < 0.0f ? length / 10.0f : tip_length;
  const Eigen::Vector3f back = -shaft / length;
  // Both vectors are unit length and perpendicular to the shaft, which spaces the four head lines
  // evenly around it.
  const Eigen::Vector3f u = back.unitOrthogonal(), v = back.cross(u);
  // The sum back + side has length √2, so the factor √2/2 makes each head line exactly tip long,
  // at 45° to the shaft. With a tip of 1, it ends about 0.707 back and 0.707 sideways.
  for (const Eigen::Vector3f& side : {u, Eigen::Vector3f(-u), v, Eigen::Vector3f(-v)})
    line(end, end + tip * std::numbers::sqrt2_v<float> / 2.0f * (back + side), color);
}

// Draws three great circles, one in each coordinate plane of the isometry's frame.
void GizmoBuffer::sphere(const Eigen::Isometry3f& isometry, float radius, LinearRgba color, std::uint32_t resolution) {
  const Eigen::Vector3f x = radius * Eigen::Vector3f::UnitX(), y = radius * Eigen::Vector3f::UnitY(),
                        z = radius * Eigen::Vector3f::UnitZ();
  circle_strip(isometry, x, y, 0.0f, two_pi, resolution, color);
  circle_strip(isometry, y, z, 0.0f, two_pi, resolution, color);
  circle_strip(isometry, z, x, 0.0f, two_pi, resolution, color);
}

void GizmoBuffer::cuboid(const Eigen::Vector3f& half_sizes, const Eigen::Isometry3f& isometry, LinearRgba color) {
  // Corner i has the sign of half size k negative when bit k of i is clear; an edge joins
  // two corners that differ in one bit.
  auto corner = [&](int i) {
    return Eigen::Vector3f((i & 1) ? half_sizes.x() : -half_sizes.x(), (i & 2) ? half_sizes.y() : -half_sizes.y(),
                           (i & 4) ? half_sizes.z() : -half_sizes.z());
  };
  // Walking only from a clear bit to the set one draws each of the 12 edges once: corner 5 (binary
  // 101) has just bit 2 clear and joins corner 7.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) line(isometry * corner(i), isometry * corner(i | bit), color);
}

// Draws a ring at both ends of the straight part, then for each of the resolution directions a
// side line and two cap arcs. The axis is local Y, and the total height is 2 · (half_length +
// radius).
void GizmoBuffer::capsule(float radius, float half_length, const Eigen::Isometry3f& isometry, LinearRgba color,
                          std::uint32_t resolution, std::uint32_t ring_resolution) {
  const Eigen::Vector3f x = radius * Eigen::Vector3f::UnitX(), z = radius * Eigen::Vector3f::UnitZ(),
                        up = Eigen::Vector3f::UnitY();
  for (const float side : {half_length, -half_length})
    circle_strip(isometry * Eigen::Translation3f(side * up), x, z, 0.0f, two_pi, ring_resolution, color);
  // A cap arc spans a quarter turn, so it takes a quarter of the ring's segments: 32 gives 8. Very
  // small rings still get one.
  const std::uint32_t arc_segments = std::max(ring_resolution / 4, 1u);
  // A resolution of 0 skips the loop, leaving just the two rings and no division by zero.
  for (std::uint32_t i = 0; i < resolution; ++i) {
    const float phi = two_pi * static_cast<float>(i) / static_cast<float>(resolution);
    const Eigen::Vector3f out = std::cos(phi) * x + std::sin(phi) * z;
    line(isometry * (out + half_length * up), isometry * (out - half_length * up), color);
    // Each arc starts where the side line meets the ring and ends at the pole, since cos and sin
    // swap from 1, 0 to 0, 1 over the quarter turn.
    for (const float side : {1.0f, -1.0f})
      circle_strip(isometry * Eigen::Translation3f(side * half_length * up), out, side * radius * up, 0.0f,
                   std::numbers::pi_v<float> / 2.0f, arc_segments, color);
  }
}

// Like the capsule without its caps: two rings at plus and minus half_height on local Y, joined by
// evenly spaced side lines.
void GizmoBuffer::cylinder(float radius, float half_height, const Eigen::Isometry3f& isometry, LinearRgba color,
                           std::uint32_t resolution, std::uint32_t ring_resolution) {
  const Eigen::Vector3f x = radius * Eigen::Vector3f::UnitX(), z = radius * Eigen::Vector3f::UnitZ(),
                        up = half_height * Eigen::Vector3f::UnitY();
  circle_strip(isometry * Eigen::Translation3f(up), x, z, 0.0f, two_pi, ring_resolution, color);
  circle_strip(isometry * Eigen::Translation3f(-up), x, z, 0.0f, two_pi, ring_resolution, color);
  for (std::uint32_t i = 0; i < resolution; ++i) {
    const float phi = two_pi * static_cast<float>(i) / static_cast<float>(resolution);
    const Eigen::Vector3f out = std::cos(phi) * x + std::sin(phi) * z;
    line(isometry * (out + up), isometry * (out - up), color);
  }
}

void GizmoBuffer::ellipse(const Eigen::Isometry3f& isometry, const Eigen::Vector2f& half_size, LinearRgba color,
                          std::uint32_t resolution) {
  // The half sizes become the axis lengths, so the curve lies in the local XY plane.
  circle_strip(isometry, half_size.x() * Eigen::Vector3f::UnitX(), half_size.y() * Eigen::Vector3f::UnitY(), 0.0f,
               two_pi, resolution, color);
}

void GizmoBuffer::grid(const Eigen::Isometry3f& isometry, const Eigen::Vector2<std::uint32_t>& cell_count,
                       const Eigen::Vector2f& spacing, LinearRgba color, bool outer_edges) {
  // A zero cell count on Z makes grid_3d skip lines along Z and place the others at z = 0.
  grid_3d(isometry, {cell_count.x(), cell_count.y(), 0}, {spacing.x(), spacing.y(), 0.0f}, color, outer_edges);
}

// For each axis with cells, draws a line along it through every pair of coordinates on the other
// two axes. A 2 by 2 by 0 grid of spacing 1 without outer edges gives two crossing lines, and with
// them three per direction, six in all.
void GizmoBuffer::grid_3d(const Eigen::Isometry3f& isometry, const Eigen::Vector3<std::uint32_t>& cell_count,
                          const Eigen::Vector3f& spacing, LinearRgba color, bool outer_edges) {
  for (int along = 0; along < 3; ++along) {
    if (cell_count[along] == 0) continue;  // no extent along a flat axis
    // The other two axes in cyclic order: along Y (1) these are Z (2) and X (0).
    const int a = (along + 1) % 3, b = (along + 2) % 3;
    const float half = static_cast<float>(cell_count[along]) * spacing[along] / 2.0f;
    for (const float at_a : grid_coordinates(cell_count[a], spacing[a], outer_edges))
      for (const float at_b : grid_coordinates(cell_count[b], spacing[b], outer_edges)) {
        Eigen::Vector3f from = Eigen::Vector3f::Zero();
        from[a] = at_a;
        from[b] = at_b;
        Eigen::Vector3f to = from;
        from[along] = -half;
        to[along] = half;
        line(isometry * from, isometry * to, color);
      }
  }
}

}  // namespace app_framework::gizmos
