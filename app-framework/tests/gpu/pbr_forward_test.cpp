#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/transform/transform.hpp"
#include "support/golden.hpp"
#include "support/gpu_test.hpp"
#include "support/pbr_scene.hpp"
#include "support/render_app.hpp"

namespace app_framework_test {

using namespace app_framework;
using pbr::StandardMaterial;

class PbrForwardTest : public GpuTest {};

namespace {

/// A directional light whose direction to the light is `to_light`.
ecs::Entity spawn_sun(app::App& app, const Eigen::Vector3f& to_light, float illuminance) {
  transform::Transform pose;
  pose.rotation = Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f::UnitZ(), to_light.normalized());
  pbr::DirectionalLight light;
  light.illuminance = illuminance;
  return app.world().spawn(light, pose);
}

StandardMaterial matte(float r, float g, float b) {
  StandardMaterial m = StandardMaterial::from_color({r, g, b, 1});
  m.reflectance = 0.0f;  // no specular: Lambert only
  m.perceptual_roughness = 1.0f;
  return m;
}

}  // namespace

TEST_F(PbrForwardTest, ACubeOnAPlaneUnderOneSunMatchesItsGoldenAndThePlaneIsLambertLit) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();
  const float illuminance = 2.0f;
  spawn_sun(app, to_light, illuminance);
  spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte(0.8f, 0.8f, 0.8f));
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(0.8f, 0.3f, 0.2f), {0.0f, 0.5f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {3.0f, 3.0f, 4.0f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // Lambert: L = albedo / π · E · (n · l) · exposure (1), with n = +Y.
  const float lit = 0.8f / std::numbers::pi_v<float> * illuminance * to_light.y();
  const Eigen::Vector2i p = pixel_of(app, camera, {-1.5f, 0.0f, 1.5f});
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(lit), 1)) << p.transpose();
  // The cube's top face (n = +Y) at its centre has the same cosine.
  const Eigen::Vector2i top = pixel_of(app, camera, {0.0f, 1.0f, 0.0f});
  const float top_lit = lit / 0.8f;
  EXPECT_TRUE(near_color(texel(*picture, top.x(), top.y()), Eigen::Vector3f(0.8f, 0.3f, 0.2f) * top_lit, 1));
  EXPECT_TRUE(matches_golden(*picture, "app-framework", "pbr_cube_on_plane"));
}

}  // namespace app_framework_test
