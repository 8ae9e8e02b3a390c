/*
 * Looks up a face's tangents and half sizes through a table of six axis numbers, two per face in
 * x, y, z order. Both methods read the same entries, so half_x is measured along tangent_x and
 * half_y along tangent_y.
 */
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/cuboid_face_init_config.hpp"

namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper {

using namespace wide;

namespace {

F32x4 component(const Vec3x4& v, std::uint8_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

/// Per lane the value of the x face, the y face or the z face.
template <class T>
T by_face(M32x4 x_face, M32x4 y_face, const T& on_x, const T& on_y, const T& on_z) {
  // The x value wins where both masks are set, and a lane with neither set takes the z value.
  return select(x_face, on_x, select(y_face, on_y, on_z));
}

}  // namespace

FaceTangents CuboidFaceInitConfig::get_x_y_tangent(const AxesX4& rotation, M32x4 x_face, M32x4 y_face) const {
  return {by_face(x_face, y_face, rotation[axes[0]], rotation[axes[2]], rotation[axes[4]]),
          by_face(x_face, y_face, rotation[axes[1]], rotation[axes[3]], rotation[axes[5]])};
}

FaceHalfSpan CuboidFaceInitConfig::get_half_span_xyz(const Vec3x4& half_extents, M32x4 x_face, M32x4 y_face) const {
  const auto h = [&](std::size_t entry) { return component(half_extents, axes[entry]); };
  return {by_face(x_face, y_face, h(0), h(2), h(4)), by_face(x_face, y_face, h(1), h(3), h(5)),
          by_face(x_face, y_face, half_extents.x, half_extents.y, half_extents.z)};
}

}  // namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper
