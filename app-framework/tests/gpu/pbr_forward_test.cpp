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

StandardMaterial unlit(float r, float g, float b, float a = 1.0f) {
  StandardMaterial m = StandardMaterial::from_color({r, g, b, a});
  m.unlit = true;
  return m;
}

TEST_F(PbrForwardTest, AnUnlitMaterialReadsBackItsExactBaseColour) {
  auto& app = make_app();
  add_pbr_plugins(app);
  spawn_sun(app, Eigen::Vector3f::UnitY(), 10000.0f);  // ignored by unlit materials
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), unlit(0.2f, 0.4f, 0.6f));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_EQ(texel(*picture, 64, 64), (std::array<int, 4>{51, 102, 153, 255}));
  EXPECT_EQ(texel(*picture, 2, 2), (std::array<int, 4>{0, 0, 0, 255})) << "the clear colour around it";
}

TEST_F(PbrForwardTest, AMaskMaterialDropsThePixelsBelowItsCutoff) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // Vertex alpha 0 along z = −1 and 1 along z = +1, so alpha = (z + 1) / 2 across the plane.
  mesh::Mesh quad = mesh::plane({1.0f, 1.0f});
  for (const Eigen::Vector3f& p : quad.positions) quad.colors.push_back({1, 1, 1, (p.z() + 1) / 2});
  StandardMaterial material = unlit(1, 1, 1);
  material.alpha_mode = pbr::AlphaMode::mask(0.5f);
  spawn_mesh(app, std::move(quad), material);
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 0.001f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  for (const auto& [z, kept] : std::vector<std::pair<float, bool>>{{-0.8f, false}, {-0.2f, false}, {0.2f, true}, {0.8f, true}}) {
    const Eigen::Vector2i p = pixel_of(app, camera, {0.0f, 0.0f, z});
    EXPECT_EQ(texel(*picture, p.x(), p.y())[0], kept ? 255 : 0) << "z = " << z << " at " << p.transpose();
  }
}

TEST_F(PbrForwardTest, ABlendedQuadOverAnOpaqueOneGivesTheBlendedColour) {
  auto& app = make_app();
  add_pbr_plugins(app);
  spawn_mesh(app, mesh::plane({1.0f, 1.0f}), unlit(1.0f, 0.0f, 0.0f));
  spawn_mesh(app, mesh::plane({0.5f, 0.5f}), unlit(0.0f, 0.0f, 1.0f, 0.25f), {0.0f, 0.5f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 0.001f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // c·a + d·(1 − a) with a = 0.25: (0.75, 0, 0.25).
  EXPECT_TRUE(near_color(texel(*picture, 64, 64), {0.75f, 0.0f, 0.25f}, 1));
  const Eigen::Vector2i outside = pixel_of(app, camera, {0.8f, 0.0f, 0.8f});
  EXPECT_EQ(texel(*picture, outside.x(), outside.y()), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(PbrForwardTest, APlaneSeenFromBehindIsDrawnOnlyWhenDoubleSided) {
  for (const bool double_sided : {false, true}) {
    auto& app = make_app();
    add_pbr_plugins(app);
    StandardMaterial material = unlit(0.0f, 1.0f, 0.0f);
    material.double_sided = double_sided;
    spawn_mesh(app, mesh::plane({1.0f, 1.0f}), material);
    // Another mesh in view, so that the frame has something drawn either way.
    spawn_mesh(app, mesh::cuboid({0.1f, 0.1f, 0.1f}), unlit(1, 1, 1), {0.8f, -0.5f, 0.8f});
    const PbrCamera camera = spawn_camera_3d(app, {0.0f, -3.0f, 0.001f}, Eigen::Vector3f::Zero());
    const auto picture = render_scene(app, camera);
    ASSERT_TRUE(picture);
    EXPECT_EQ(texel(*picture, 64, 64)[1], double_sided ? 255 : 0) << "double-sided " << double_sided;
  }
}

}  // namespace app_framework_test
