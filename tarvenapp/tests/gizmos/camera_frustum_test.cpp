// The frusta of scene cameras: their shape by projection, and which cameras get one.

#include "tarvenapp/gizmos/camera_frustum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/gizmo_app.hpp"

namespace tarvenapp_test {
namespace {

using Eigen::Vector3f;
namespace af = app_framework;
using tarvenapp::gizmos::camera_frustum::frustum_lines;

// At 90° the tangent of half the angle is 1, so a frustum's half-height equals its depth and the
// expected corners can be read off directly.
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// Carries no aspect ratio of its own; the frustum has to take that from the width and height of
// the view.
af::render::Projection perspective(float near, float far) {
  return {af::render::PerspectiveProjection{.fov = kQuarterTurn, .near = near, .far = far}};
}

TEST(CameraFrustum, APerspectiveFrustumEndsItsDepthPercentageBetweenNearAndFar) {
  // n' = 0.1 + 0.01 · (100.1 − 0.1) = 1.1; with φ = 90° the half-height is n'·tan 45° = 1.1
  // and the half-width 16/9 of it.
  const auto lines = frustum_lines(perspective(0.1f, 100.1f), 160, 90, 0.01f);
  ASSERT_EQ(lines.size(), 12u);
  // The camera looks along −Z, hence the negative depths. In numbers the far corner is about
  // (1.956, 1.1, −1.1) and the near one (0.178, 0.1, −0.1).
  const Vector3f far_corner(16.0f / 9.0f * 1.1f, 1.1f, -1.1f), near_corner(16.0f / 9.0f * 0.1f, 0.1f, -0.1f);
  EXPECT_TRUE(lines[5].first.isApprox(Vector3f(far_corner.x(), -far_corner.y(), far_corner.z()), 1e-5f))
      << "edge (5, 6) starts at corner 5, (w', −h', −n')";
  EXPECT_TRUE(lines[10].first.isApprox(near_corner, 1e-5f)) << "edge (2, 6) from the near corner (w, h, −n)";
  EXPECT_TRUE(lines[10].second.isApprox(far_corner, 1e-5f));
  // Every end has to lie on one of the two planes. This covers the edges that are not checked
  // corner by corner above.
  for (const auto& [a, b] : lines) {
    EXPECT_TRUE(std::abs(a.z() + 0.1f) < 1e-6f || std::abs(a.z() + 1.1f) < 1e-5f);
    EXPECT_TRUE(std::abs(b.z() + 0.1f) < 1e-6f || std::abs(b.z() + 1.1f) < 1e-5f);
  }
}

TEST(CameraFrustum, AnOrthographicFrustumIsItsVisibleAreaInTheCameraPlane) {
  // 200 × 100 pixels at 0.01 per pixel: 2 × 1 centred on the view.
  const auto lines =
      frustum_lines({af::render::OrthographicProjection{.scale = 0.01f, .near = 0, .far = 10}}, 200, 100, 0.01f);
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<Vector3f> corners{{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(lines[i].first.isApprox(corners[i])) << i;
    EXPECT_TRUE(lines[i].second.isApprox(corners[(i + 1) % 4])) << i;
  }
}

/// A 3-D camera 5 m up the world Z axis looking down it, drawing into `target`.
af::ecs::Entity spawn_camera(GizmoApp& g, af::render::RenderTarget target,
                             std::optional<af::render::Viewport> viewport = std::nullopt) {
  af::render::Camera camera;
  camera.target = std::move(target);
  camera.viewport = viewport;
  // The transform only translates, so the camera keeps its view along −Z and a depth d in front of
  // it lies at the world height 5 − d.
  return g.app.world().spawn(af::render::Camera3d{}, std::move(camera), perspective(0.1f, 100.1f),
                             af::transform::Transform::from_xyz(0, 0, 5));
}

TEST(CameraFrustum, SceneCamerasGetTheirFrustumPlacedByTheirTransformTheSystemCameraNone) {
  // The simulator holds no model: frusta are expected all the same, since they depend on the
  // cameras alone.
  GizmoApp g(tarvensim::TarvenSim{});
  spawn_camera(g, af::render::SurfacelessTarget{160, 90});
  // The same camera as the first apart from the marker added next, so a count of 12 and not 24 can
  // only come from the marker.
  const auto system = spawn_camera(g, af::render::SurfacelessTarget{160, 90});
  g.app.world().insert(system, render_toolkit::spawn::camera::SystemCamera{});
  g.settings().draw_camera_frustum = true;
  g.frames(2);  // the first frame's transforms propagate after it drew
  const auto lines = g.segments(g.settings().frustum_color);
  ASSERT_EQ(lines.size(), 12u) << "one camera's frustum: the system camera has none";
  EXPECT_TRUE(lines[10].end.isApprox(Vector3f(16.0f / 9.0f * 1.1f, 1.1f, 5.0f - 1.1f), 1e-5f))
      << "corner 6 ends 1.1 in front of the camera";
}

TEST(CameraFrustum, TheAspectIsTheViewportsAndACameraWithoutAKnownSizeDrawsNothing) {
  GizmoApp g(tarvensim::TarvenSim{});
  // The square viewport covers part of a 16:9 target. Taking the aspect from the target would put
  // the corner at X = 1.956 and not at 1.1.
  spawn_camera(g, af::render::SurfacelessTarget{160, 90}, af::render::Viewport{0, 0, 50, 50});
  spawn_camera(g, af::render::TextureViewTarget{7});
  g.settings().draw_camera_frustum = true;
  g.frames(2);
  const auto lines = g.segments(g.settings().frustum_color);
  ASSERT_EQ(lines.size(), 12u) << "the texture view's size is known to the render world only";
  EXPECT_TRUE(lines[10].end.isApprox(Vector3f(1.1f, 1.1f, 5.0f - 1.1f), 1e-5f)) << "a square viewport";
}

TEST(CameraFrustum, NothingWithTheSwitchOff) {
  GizmoApp g(tarvensim::TarvenSim{});
  spawn_camera(g, af::render::SurfacelessTarget{160, 90});
  // The same camera and number of frames as in the test that draws, so the switch is what makes
  // the difference.
  g.frames(2);
  EXPECT_TRUE(g.segments().empty());
}

}  // namespace
}  // namespace tarvenapp_test
