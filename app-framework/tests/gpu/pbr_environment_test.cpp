/*
 * Renders small scenes on the GPU and checks environment lighting, light probes, the skybox and
 * distance fog in the pixels read back. A test builds an app, adds the PBR plugins, spawns its
 * meshes and a camera, and attaches the effect to an entity before it renders. Most expected
 * colours are worked out by hand from the inputs; the fog test takes them from pbr::fog_factor at
 * a distance found by ground_hit, and the skybox's corner view is held against a stored golden
 * picture.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;

using namespace app_framework;
using pbr::StandardMaterial;

class PbrEnvironmentTest : public GpuTest {};

namespace {

/// A cube image of 4×4 faces of one colour each, in the order +X, −X, +Y, −Y, +Z, −Z
/// (filtering near a face's edge blends in its neighbour; its middle is exact).
asset::Handle<image::Image> cube_image(app::App& app, const std::array<std::array<unsigned char, 3>, 6>& faces) {
  // Four zero bytes serve only as the starting fill; the loop below writes all the channels of all
  // 96 texels.
  std::vector<std::byte> texel(4);
  image::Image image = image::Image::filled(4, 24, render::TextureFormat::Rgba8Unorm, texel);
  // Sixteen consecutive texels make up one face: texel 37 gives 37 / 16 = 2, so it takes the +Y
  // colour. Alpha is 255 throughout.
  for (std::size_t i = 0; i < 96; ++i)
    for (std::size_t c = 0; c < 4; ++c) image.data[4 * i + c] = std::byte{c == 3 ? std::uint8_t{255} : faces[i / 16][c]};
  // Splits the 4×24 strip into six 4×4 layers. This has to come before the image is used as a
  // cube, since a cube view needs six square layers.
  EXPECT_TRUE(image.reinterpret_stacked_2d_as_array(6));
  image.view_dimension = render::TextureViewDimension::Cube;
  return app.world().resource<asset::Assets<image::Image>>().add(std::move(image));
}

// Lights do not change an unlit colour, so a pixel shows just this colour and the effect under
// test.
StandardMaterial unlit(float r, float g, float b) {
  StandardMaterial m = StandardMaterial::from_color({r, g, b, 1});
  m.unlit = true;
  return m;
}

/// Where the ray through the centre of pixel (x, y) of a 128×128 camera with a 45° field
/// of view, at `eye` looking along `forward` with +Y up, meets the plane y = 0.
Eigen::Vector3f ground_hit(const Eigen::Vector3f& eye, const Eigen::Vector3f& forward, int x, int y) {
  // Half the height of the view at distance 1, tan(22.5°) ≈ 0.414; the picture is square, so it is
  // half the width too.
  const float t = std::tan(0.7853982f / 2);
  const Eigen::Vector3f back = -forward.normalized();
  // A `forward` parallel to Y would make this cross product zero and leave no right axis.
  const Eigen::Vector3f right = Eigen::Vector3f::UnitY().cross(back).normalized();
  const Eigen::Vector3f up = back.cross(right);
  // Pixel centres map to −1..1 with y flipped, as row 0 is at the top: x = 64 gives 64.5 / 64 − 1
  // ≈ 0.008.
  const float nx = (static_cast<float>(x) + 0.5f) / 64.0f - 1.0f, ny = 1.0f - (static_cast<float>(y) + 0.5f) / 64.0f;
  const Eigen::Vector3f ray = nx * t * right + ny * t * up - back;
  // Solves eye.y + s · ray.y = 0 for s. The ray must point towards the plane: a level one divides
  // by zero, and one pointing away gives a point behind the eye.
  return eye + ray * (-eye.y() / ray.y());
}

}  // namespace

// With six equal faces the irradiance is the same for all normals, so the three sampled points of
// the sphere must agree. Zero reflectance leaves out the specular part.
TEST_F(PbrEnvironmentTest, AConstantEnvironmentCubeLightsAWhiteSphereToItsColourTimesTheIntensity) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const auto cube = cube_image(app, {{{51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}}});
  StandardMaterial white = StandardMaterial::from_color({1, 1, 1, 1});
  white.reflectance = 0.0f;
  spawn_mesh(app, *mesh::icosphere(0.8f, 3), white);
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 4.0f}, Eigen::Vector3f::Zero());
  app.world().insert(camera.entity, pbr::EnvironmentMapLight{cube, cube, 1.5f});
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // Diffuse = albedo × irradiance × intensity: (0.2, 0.4, 0.6) × 1.5.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{64, 64}, {54, 50}, {75, 70}})
    EXPECT_TRUE(near_color(texel(*picture, x, y), {0.3f, 0.6f, 0.9f}, 2)) << x << ", " << y;
}

// The probe is centred on the camera and the sphere lies 4 units away, so it is the eye's position
// that selects the probe.
TEST_F(PbrEnvironmentTest, ALightProbeAroundTheEyeLightsAViewWithoutAMapOfItsOwn) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const auto cube = cube_image(app, {{{51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}, {51, 102, 153}}});
  StandardMaterial white = StandardMaterial::from_color({1, 1, 1, 1});
  white.reflectance = 0.0f;
  spawn_mesh(app, *mesh::icosphere(0.8f, 3), white);
  transform::Transform around_eye = transform::Transform::from_xyz(0.0f, 0.0f, 4.0f);
  around_eye.scale = Eigen::Vector3f::Constant(2.0f);
  app.world().spawn(pbr::LightProbe{}, pbr::EnvironmentMapLight{cube, cube, 1.0f}, around_eye);
  transform::Transform elsewhere = transform::Transform::from_xyz(50.0f, 0.0f, 0.0f);
  // A decoy far from the eye: at intensity 5 it would give at least 0.2 × 5 = 1 in each channel,
  // so using it would show as white.
  app.world().spawn(pbr::LightProbe{}, pbr::EnvironmentMapLight{cube, cube, 5.0f}, elsewhere);
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 4.0f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(near_color(texel(*picture, 64, 64), {0.2f, 0.4f, 0.6f}, 2)) << "the probe around the eye, intensity 1";
}

TEST_F(PbrEnvironmentTest, TheSkyboxMatchesItsGoldenAndShowsTheCubeFaceAheadOfTheCamera) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const auto sky = cube_image(app, {{{255, 0, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {0, 0, 255}, {255, 255, 0}}});
  // Sits below the middle of the view, so the ray through the centre pixel passes over it and
  // meets only sky.
  spawn_mesh(app, mesh::cuboid({0.3f, 0.3f, 0.3f}), unlit(1, 1, 1), {0.0f, -1.0f, -3.0f});
  const PbrCamera straight = spawn_camera_3d(app, Eigen::Vector3f::Zero(), {0.0f, 0.0f, -1.0f});
  app.world().insert(straight.entity, pbr::Skybox{sky, 1.0f});
  const auto ahead = render_scene(app, straight);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(texel(*ahead, 64, 64), (std::array<int, 4>{255, 255, 0, 255})) << "−Z is yellow";
  app.world().despawn(straight.entity);

  // Looks close to the corner where the +X, +Y and −Z faces meet, so the golden covers red, green
  // and yellow and the edges between them.
  const PbrCamera corner = spawn_camera_3d(app, Eigen::Vector3f::Zero(), {1.0f, 0.7f, -1.2f});
  app.world().insert(corner.entity, pbr::Skybox{sky, 1.0f});
  const auto picture = render_scene(app, corner);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(matches_golden(*picture, "app-framework", "pbr_skybox"));
}

TEST_F(PbrEnvironmentTest, DistantPlanePixelsTakeTheFogColourAsTheFogFormulaGives) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // The plane is black and unlit, so a pixel on it holds the fog factor times the fog colour and
  // nothing else.
  spawn_mesh(app, mesh::plane({200.0f, 200.0f}), unlit(0, 0, 0));
  const Eigen::Vector3f eye(0.0f, 2.0f, 0.0f), forward(0.0f, -0.3f, -1.0f);
  const PbrCamera camera = spawn_camera_3d(app, eye, eye + forward);
  pbr::DistanceFog fog;
  fog.color = {0.2f, 0.6f, 1.0f, 1.0f};
  fog.falloff = pbr::FogLinear{0.0f, 20.0f};
  app.world().insert(camera.entity, fog);
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // These rows meet the plane about 6.1, 4.5 and 3.2 units away, inside the fog's 0 to 20 range,
  // where the factor still changes with distance.
  for (const int row : {70, 90, 127}) {
    const float d = (ground_hit(eye, forward, 64, row) - eye).norm();
    const float f = pbr::fog_factor(fog.falloff, d);
    EXPECT_TRUE(near_color(texel(*picture, 64, row), f * Eigen::Vector3f(0.2f, 0.6f, 1.0f), 1)) << "row " << row << ", d " << d;
  }
  // Far rows are beyond the fog's end: the fog colour itself.
  EXPECT_GT((ground_hit(eye, forward, 64, 22) - eye).norm(), 20.0f);
  // The horizon lies near row 17, so row 22 still hits the plane, about 69 units away.
  EXPECT_TRUE(near_color(texel(*picture, 64, 22), {0.2f, 0.6f, 1.0f}, 1));
}

}  // namespace app_framework_test
