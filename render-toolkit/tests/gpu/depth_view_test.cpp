/*
 * Renders an unlit red plane and cube through a camera that has depth view settings and reads the
 * colours back. `depth_scene` builds the scene, each test then adds the camera's components, and
 * `depth_picture` waits until both the scene and the depth pipeline are ready before it takes the
 * screenshot. With a depth prepass the picture must be the scaled depth; without one the red scene
 * must survive.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {

using namespace app_framework;
using render_toolkit::depth_utils::DepthPostProcessPipelineId;
using render_toolkit::depth_utils::DepthRenderSettings;

class DepthViewTest : public app_framework_testing::GpuTest {};

namespace {

// A large near distance spreads the greys: depth is near / d, so the plane 2 away reads 0.5, where
// a near of 0.1 would leave 0.05.
constexpr float kNear = 1.0f;

/// A 1.2 × 1.2 plane facing a camera 2 away and a 0.4 cube turned about Y in front of it
/// (its nearest edge 1.22 from the camera), unlit red; the camera's near plane at 1.
app_framework_testing::PbrCamera depth_scene(app::App& app) {
  app_framework_testing::add_pbr_plugins(app);
  app.add_plugins(render_toolkit::depth_utils::DepthPlugin{});
  pbr::StandardMaterial red = pbr::StandardMaterial::from_color({1, 0, 0, 1});
  // Unlit, the scene needs no light and its colour is exactly (1, 0, 0), which the test without a
  // prepass compares with no tolerance.
  red.unlit = true;
  const ecs::Entity plane = app_framework_testing::spawn_mesh(app, mesh::plane({0.6f, 0.6f}), red);
  // The plane mesh faces +Y; a quarter turn about X makes it face +Z, towards the camera.
  app.world().get_mut<transform::Transform>(plane).value()->rotation =
      Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));
  const ecs::Entity cube = app_framework_testing::spawn_mesh(app, mesh::cuboid({0.2f, 0.2f, 0.2f}), red, {0.25f, 0.2f, 0.5f});
  app.world().get_mut<transform::Transform>(cube).value()->rotation =
      Eigen::Quaternionf(Eigen::AngleAxisf(0.6f, Eigen::Vector3f::UnitY()));
  auto camera = app_framework_testing::spawn_camera_3d(app, {0.0f, 0.0f, 2.0f}, Eigen::Vector3f::Zero());
  app.world().get_mut<render::Projection>(camera.entity).value()->kind =
      render::PerspectiveProjection{std::numbers::pi_v<float> / 4, kNear, 100.0f};
  return camera;
}

/// The camera's picture once its scene and its depth pipeline are ready.
std::optional<image::Image> depth_picture(app::App& app, const app_framework_testing::PbrCamera& camera) {
  if (!app_framework_testing::render_scene(app, camera)) return std::nullopt;
  ecs::World& render = render::render_app(app).world();
  // The camera's render-world entity, its pipeline id and the pipeline itself may each be absent
  // during the first updates; any of them missing counts as not ready.
  const auto ready = [&] {
    const auto* twin = app.world().get<render::RenderEntity>(camera.entity);
    const auto* id = twin ? render.get<DepthPostProcessPipelineId>(twin->id) : nullptr;
    return id && render::pipeline_cache(render).get_pipeline(id->id);
  };
  if (!app_framework_testing::update_until(app, ready)) return std::nullopt;
  return app_framework_testing::screenshot(app, camera.target);
}

}  // namespace

TEST_F(DepthViewTest, APlaneFacingTheCameraShowsNearOverItsDistanceAsGrey) {
  auto& app = make_app();
  const auto camera = depth_scene(app);
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, DepthRenderSettings{});
  const auto picture = depth_picture(app, camera);
  ASSERT_TRUE(picture);
  // Reversed perspective depth: near / d = 1 / 2 on the plane, 0 where nothing was drawn.
  const auto plane = app_framework_testing::texel(*picture, 30, 90);
  EXPECT_TRUE(app_framework_testing::near_color(plane, Eigen::Vector3f::Constant(kNear / 2.0f), 1));
  EXPECT_EQ(plane[3], 255);
  EXPECT_EQ(app_framework_testing::texel(*picture, 1, 1), (std::array<int, 4>{0, 0, 0, 255})) << "beyond the plane";
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", "depth_view"));

  // A larger scale brightens the grey, and what passes 1 saturates.
  app.world().insert(camera.entity, DepthRenderSettings{1.5f});
  app.update();
  app.update();
  const auto brighter = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(brighter);
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*brighter, 30, 90),
                                             Eigen::Vector3f::Constant(0.75f), 1));
  // The cube's centre is 1.5 away, where 1 / 1.5 · 1.5 is just 1; the surface seen in front of it
  // is nearer, so its product passes 1 and must clamp to full white.
  const Eigen::Vector2i cube = app_framework_testing::pixel_of(app, camera, {0.25f, 0.2f, 0.5f});
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*brighter, cube.x(), cube.y()),
                                             Eigen::Vector3f::Ones(), 0));
}

TEST_F(DepthViewTest, WithoutADepthPrepassTheCameraKeepsItsImage) {
  auto& app = make_app();
  const auto camera = depth_scene(app);
  app.world().insert(camera.entity, DepthRenderSettings{});
  // The wait for the pipeline matters here: a red plane before it is ready would prove nothing,
  // since the depth view could not have been drawn over it yet.
  const auto picture = depth_picture(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, 30, 90), {1, 0, 0}, 0));
}

}  // namespace render_toolkit_test
