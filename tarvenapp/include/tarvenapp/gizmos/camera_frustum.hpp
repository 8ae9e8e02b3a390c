#pragma once

// The frusta of the scene cameras (every 3-D camera but the system camera) as lines.

#include <array>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/camera.hpp"

namespace tarvenapp::gizmos::camera_frustum {

using Segment = std::pair<Eigen::Vector3f, Eigen::Vector3f>;

/// The lines of a projection's frustum in the camera frame (looking along −Z), for a
/// viewport of `width` × `height` pixels, reaching `depth_fraction` of the way from the
/// near to the far plane.
///
/// Perspective (vertical field of view φ, aspect α = width/height, near n, far F):
/// n' = n + f·(F − n); half-sizes h = n·tan(φ/2), w = α·h at the near plane and h', w'
/// likewise at n'; the near and the cut-off rectangles and the four edges joining them,
/// twelve lines. Orthographic: its visible area, the viewport's size times `scale`
/// centred on the view, as four lines in the camera's XY plane.
std::vector<Segment> frustum_lines(const app_framework::render::Projection& projection, float width, float height,
                                   float depth_fraction);

/// With `draw_camera_frustum`: every scene camera's frustum, reaching
/// `frustum_depth_percent` % of its depth, mapped by the camera's global transform, in
/// `frustum_color`. A camera whose viewport size is not known yet draws nothing.
/// Exclusive: the viewport size of a camera without its own viewport is its target's.
void camera_frustum_gizmos(app_framework::ecs::World& world);

}  // namespace tarvenapp::gizmos::camera_frustum
