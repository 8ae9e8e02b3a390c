/*
 * Renders simple shapes at known distances through a depth-mode override camera and compares the
 * linear depth read back with the distance in metres. Each test spawns the shape and camera,
 * renders, then reads the buffer, whose size is checked before it is indexed. Perspective and
 * orthographic views are both covered because their empty pixels read differently: infinity in
 * one, the far distance in the other.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "support/override_scene.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

class LinearDepthTest : public app_framework_testing::GpuTest {};

namespace {

constexpr float facing_camera = 1.5707964f;  // a plane's +Y normal turned to +Z

// Rows are stored one after another, so pixel (20, 40) is element 40 · side + 20; at() throws if
// that is past the end.
float at(const std::vector<float>& depth, const Eigen::Vector2i& pixel) {
  return depth.at(static_cast<std::size_t>(pixel.y()) * side + static_cast<std::size_t>(pixel.x()));
}

}  // namespace

TEST_F(LinearDepthTest, APlaneTwoAndAHalfMetresAheadReadsTwoPointFiveAndNothingReadsInfinity) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_unlit(app, mesh::plane({0.5f, 0.5f}), {1, 1, 1}, Eigen::Vector3f::Zero(), facing_camera);
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 2.5f}, CameraRenderMode::Depth);
  ASSERT_TRUE(render_overrides(app));
  const auto depth = read_depth(app, camera);
  ASSERT_EQ(depth.size(), side * side);
  // The plane spans ±0.5 m at 2.5 m: pixels within ±12 of the centre in a 45° view of 64.
  int on_plane = 0;
  for (std::size_t i = 0; i < depth.size(); ++i) {
    const int x = static_cast<int>(i % side), y = static_cast<int>(i / side);
    if (std::abs(x - 31.5) < 10 && std::abs(y - 31.5) < 10) {
      EXPECT_NEAR(depth[i], 2.5f, 2.5e-5f) << "pixel " << x << ", " << y;
      ++on_plane;
    }
    // The plane's edge lies 0.5 / 2.5 · 2.41421 · 32 = 15.45 pixels from the centre, so the band
    // between the two limits is left unchecked.
    if (std::abs(x - 31.5) > 16 || std::abs(y - 31.5) > 16) {
      EXPECT_EQ(depth[i], std::numeric_limits<float>::infinity()) << "pixel " << x << ", " << y;
    }
  }
  // |x − 31.5| < 10 holds for columns 22 to 41, twenty of them, and likewise for rows.
  EXPECT_EQ(on_plane, 20 * 20);
}

TEST_F(LinearDepthTest, ABoxFaceTwoMetresAheadReadsTwo) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_unlit(app, mesh::cuboid({0.25f, 0.25f, 0.25f}), {1, 1, 1}, {0, 0, 0.25f});
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 2.5f}, CameraRenderMode::Depth);
  ASSERT_TRUE(render_overrides(app));
  const auto depth = read_depth(app, camera);
  ASSERT_EQ(depth.size(), side * side);
  // The box spans z = 0 to 0.5, so its front face is 2.5 − 0.5 = 2 m ahead. Depth is measured
  // along the view axis: the straight line to this off-centre point is about 2.00125 m, well
  // outside the tolerance.
  EXPECT_NEAR(at(depth, pixel_of(app, camera, {0.05f, 0.05f, 0.5f})), 2.0f, 2e-5f);
}

TEST_F(LinearDepthTest, AnOrthographicViewReadsThePlaneDistanceOnItAndTheFarDistanceElsewhere) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_unlit(app, mesh::plane({0.3f, 0.3f}), {1, 1, 1}, Eigen::Vector3f::Zero(), facing_camera);
  // 64 pixels of 2 cm: the view spans ±0.64 m.
  const render::Projection ortho{render::OrthographicProjection{0.02f, 0.0f, 10.0f}};
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 2.5f}, CameraRenderMode::Depth, ortho);
  ASSERT_TRUE(render_overrides(app));
  const auto depth = read_depth(app, camera);
  ASSERT_EQ(depth.size(), side * side);
  EXPECT_NEAR(at(depth, {32, 32}), 2.5f, 2.5e-5f);
  // The plane reaches 0.3 / 0.02 = 15 pixels from the centre, columns and rows 17 to 46, so this
  // pixel is on it and the two below are not.
  EXPECT_NEAR(at(depth, {20, 40}), 2.5f, 2.5e-5f);
  EXPECT_NEAR(at(depth, {0, 0}), 10.0f, 1e-4f) << "the far plane, where depth was cleared";
  EXPECT_NEAR(at(depth, {63, 5}), 10.0f, 1e-4f);
}

}  // namespace basic_render_test
