#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "support/lighting_scene.hpp"
#include "support/pbr_scene.hpp"
#include "support/render_app.hpp"

namespace render_toolkit_test {

using app_framework_testing::GpuTest;
using namespace app_framework;

class DeferredLightingPictureTest : public GpuTest {};

namespace {

pbr::StandardMaterial matte(float r, float g, float b) {
  pbr::StandardMaterial m = pbr::StandardMaterial::from_color({r, g, b, 1});
  m.reflectance = 0.0f;  // no specular: Lambert only
  m.perceptual_roughness = 1.0f;
  return m;
}

}  // namespace

TEST_F(DeferredLightingPictureTest, ALitCubeOnAPlaneMatchesItsGoldenAndThePlaneIsLambertLit) {
  auto& app = make_app();
  add_deferred_plugins(app, 0.0f);
  const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();
  const float illuminance = 2.0f;
  transform::Transform sun;
  sun.rotation = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f::UnitZ(), to_light);
  pbr::DirectionalLight light;
  light.illuminance = illuminance;
  app.world().spawn(light, sun);
  app_framework_test::spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte(0.8f, 0.8f, 0.8f));
  app_framework_test::spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(0.8f, 0.3f, 0.2f), {0.0f, 0.5f, 0.0f});
  const auto camera = app_framework_test::spawn_camera_3d(app, {3.0f, 3.0f, 4.0f}, Eigen::Vector3f::Zero());
  app.world().get_mut<render::Camera>(camera.entity).value()->hdr = true;
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, render::NormalPrepass{});
  app.world().insert(camera.entity, render::DeferredPrepass{});
  ASSERT_TRUE(update_until_lit(app, camera.entity));
  const auto picture = app_framework_test::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // Lambert: L = albedo / π · E · (n · l) · exposure (1), with n = +Y; tonemapping none.
  const float lit = 0.8f / std::numbers::pi_v<float> * illuminance * to_light.y();
  const Eigen::Vector2i p = app_framework_test::pixel_of(app, camera, {-1.5f, 0.0f, 1.5f});
  EXPECT_TRUE(app_framework_test::near_color(app_framework_test::texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(lit), 2))
      << p.transpose();
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", "deferred_cube_on_plane"));
}

}  // namespace render_toolkit_test
