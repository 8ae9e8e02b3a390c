/*
 * Outlines the view volume of each 3D camera that is not a `SystemCamera`. `frustum_lines` builds
 * the segments in camera space, looking along −Z, and `camera_frustum_gizmos` carries them into
 * the world with the camera's global transform. The segments of all cameras are gathered first and
 * drawn in one colour afterwards, once the query over the world is finished.
 */
#include "tarvenapp/gizmos/camera_frustum.hpp"

#include <cmath>
#include <optional>
#include <tuple>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/target_size.hpp"
#include "gizmo_drawing.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"

namespace tarvenapp::gizmos::camera_frustum {

namespace af = app_framework;

namespace {

/// Corners 0–3 are the near rectangle, 4–7 the far one, each counter-clockwise from
/// (−x, −y) seen from behind the camera.
constexpr std::array<std::array<int, 2>, 12> kFrustumEdges{
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// The far rectangle is drawn at a cut between the planes: near 1, far 101 and fraction 0.1 put it
// at 1 + 0.1 · 100 = 11. `fov` is the vertical angle in radians, so with 90° and aspect 2 the near
// half height is 1 and the half width 2.
std::vector<Segment> perspective_lines(const af::render::PerspectiveProjection& p, float aspect, float depth_fraction) {
  const float far_cut = p.near + depth_fraction * (p.far - p.near);
  const float tan_half = std::tan(p.fov / 2.0f);
  const float h = p.near * tan_half, w = aspect * h;
  const float h_far = far_cut * tan_half, w_far = aspect * h_far;
  const std::array<Eigen::Vector3f, 8> corners{
      Eigen::Vector3f(-w, -h, -p.near),           Eigen::Vector3f(w, -h, -p.near),
      Eigen::Vector3f(w, h, -p.near),             Eigen::Vector3f(-w, h, -p.near),
      Eigen::Vector3f(-w_far, -h_far, -far_cut),  Eigen::Vector3f(w_far, -h_far, -far_cut),
      Eigen::Vector3f(w_far, h_far, -far_cut),    Eigen::Vector3f(-w_far, h_far, -far_cut)};
  std::vector<Segment> out;
  for (const auto& [a, b] : kFrustumEdges) out.emplace_back(corners[a], corners[b]);
  return out;
}

std::vector<Segment> orthographic_lines(const af::render::OrthographicProjection& o, float width, float height) {
  const float right = width * o.scale / 2.0f, top = height * o.scale / 2.0f;
  const Eigen::Vector3f lb(-right, -top, 0.0f), rb(right, -top, 0.0f), rt(right, top, 0.0f), lt(-right, top, 0.0f);
  return {{lb, rb}, {rb, rt}, {rt, lt}, {lt, lb}};
}

/// The camera's own viewport size, else its target's; none while the target is unknown.
std::optional<std::pair<float, float>> viewport_size(const af::ecs::World& world, const af::render::Camera& camera) {
  if (camera.viewport) return std::pair{static_cast<float>(camera.viewport->width), static_cast<float>(camera.viewport->height)};
  const auto size = af::render::physical_target_size(world, camera.target);
  // A target with a zero side counts as unknown, since the height later divides the width to give
  // the aspect.
  if (!size || size->first == 0 || size->second == 0) return std::nullopt;
  return std::pair{static_cast<float>(size->first), static_cast<float>(size->second)};
}

}  // namespace

// `height` must not be 0 for a perspective projection. `depth_fraction` has no effect on an
// orthographic one.
std::vector<Segment> frustum_lines(const af::render::Projection& projection, float width, float height,
                                   float depth_fraction) {
  if (const auto* p = std::get_if<af::render::PerspectiveProjection>(&projection.kind))
    return perspective_lines(*p, width / height, depth_fraction);
  return orthographic_lines(std::get<af::render::OrthographicProjection>(projection.kind), width, height);
}

void camera_frustum_gizmos(af::ecs::World& world) {
  const auto* settings = world.get_resource<GizmosSettings>();
  if (settings == nullptr || !settings->draw_camera_frustum) return;
  // The setting is a percentage of the near-to-far distance: 25 becomes 0.25, and 100 reaches the
  // far plane.
  const float depth_fraction = settings->frustum_depth_percent * 0.01f;
  std::vector<Segment> lines;
  for (const auto& [global, projection, camera] :
       af::ecs::query<std::tuple<af::transform::GlobalTransform, af::render::Projection, af::render::Camera>,
                      af::ecs::With<af::render::Camera3d>,
                      af::ecs::Without<render_toolkit::spawn::camera::SystemCamera>>(world)
           .items()) {
    // A camera without a known size is left out of this run; the others are still drawn.
    const auto size = viewport_size(world, camera);
    if (!size) continue;
    for (const auto& [a, b] : frustum_lines(projection, size->first, size->second, depth_fraction))
      lines.emplace_back(global.affine * a, global.affine * b);
  }
  auto gizmos = world.get_resource_mut<DefaultGizmos>();
  // Checked before `get_mut()`, so the buffer is not accessed mutably when there is nothing to
  // draw.
  if (!gizmos || lines.empty()) return;
  const LinearRgba color = linear(settings->frustum_color);
  for (const auto& [a, b] : lines) gizmos->get_mut().line(a, b, color);
}

}  // namespace tarvenapp::gizmos::camera_frustum
