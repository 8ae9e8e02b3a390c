/*
 * Renders small scenes through the forward PBR path and compares single pixels with colours
 * computed from the shading formulas: Lambert light, punctual lights, alpha modes, culling,
 * textures, normal maps and tonemapping. A typical test spawns lights and meshes, then a camera,
 * calls render_scene, and uses pixel_of to find where a world point lands in the picture. The
 * materials from matte and unlit keep the expected values simple, as one leaves out specular light
 * and the other all lighting. The last test counts schedule runs instead of reading pixels.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;

using namespace app_framework;
using pbr::StandardMaterial;

class PbrForwardTest : public GpuTest {};

namespace {

/// A directional light whose direction to the light is `to_light`.
ecs::Entity spawn_sun(app::App& app, const Eigen::Vector3f& to_light, float illuminance) {
  transform::Transform pose;
  // The direction to the light is the entity's local +Z axis, so the light itself travels along
  // local −Z. `to_light` may have any length but zero.
  pose.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), to_light.normalized());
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

// Alpha below 1 has a visible effect in the blending test; the other callers keep the opaque
// default.
StandardMaterial unlit(float r, float g, float b, float a = 1.0f) {
  StandardMaterial m = StandardMaterial::from_color({r, g, b, a});
  m.unlit = true;
  return m;
}

}  // namespace

// Two pixels are checked against the formula before the whole picture is compared with the golden,
// so a wrong light level shows up as a number and not just as a differing picture.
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
  // A point on the plane that the cube neither hides from the camera nor stands in front of
  // towards the sun. to_light.y() is about 0.864, so the expected value is 0.8 / π · 2 · 0.864 ≈
  // 0.44.
  const Eigen::Vector2i p = pixel_of(app, camera, {-1.5f, 0.0f, 1.5f});
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(lit), 1)) << p.transpose();
  // The cube's top face (n = +Y) at its centre has the same cosine.
  const Eigen::Vector2i top = pixel_of(app, camera, {0.0f, 1.0f, 0.0f});
  // Dividing by the plane's albedo leaves the light term alone, about 0.55, which then scales the
  // cube's own colour to about (0.44, 0.165, 0.11).
  const float top_lit = lit / 0.8f;
  EXPECT_TRUE(near_color(texel(*picture, top.x(), top.y()), Eigen::Vector3f(0.8f, 0.3f, 0.2f) * top_lit, 1));
  EXPECT_TRUE(matches_golden(*picture, "app-framework", "pbr_cube_on_plane"));
}

TEST_F(PbrForwardTest, AnUnlitMaterialReadsBackItsExactBaseColour) {
  auto& app = make_app();
  add_pbr_plugins(app);
  spawn_sun(app, Eigen::Vector3f::UnitY(), 10000.0f);  // ignored by unlit materials
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), unlit(0.2f, 0.4f, 0.6f));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // 0.2, 0.4 and 0.6 times 255 are whole numbers, 51, 102 and 153, so the comparison can be exact.
  EXPECT_EQ(texel(*picture, 64, 64), (std::array<int, 4>{51, 102, 153, 255}));
  EXPECT_EQ(texel(*picture, 2, 2), (std::array<int, 4>{0, 0, 0, 255})) << "the clear colour around it";
}

TEST_F(PbrForwardTest, AMaskMaterialDropsThePixelsBelowItsCutoff) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // Vertex alpha 0 along z = −1 and 1 along z = +1, so alpha = (z + 1) / 2 across the plane.
  mesh::Mesh quad = mesh::plane({1.0f, 1.0f});
  // One colour per position, as vertex attributes must match in count. Alpha is linear in z, so
  // interpolation gives the same ramp in both triangles of the plane.
  for (const Eigen::Vector3f& p : quad.positions) quad.colors.push_back({1, 1, 1, (p.z() + 1) / 2});
  StandardMaterial material = unlit(1, 1, 1);
  material.alpha_mode = pbr::AlphaMode::mask(0.5f);
  spawn_mesh(app, std::move(quad), material);
  // The small z offset keeps the view from running exactly along Y, where a +Y up vector would
  // leave the camera's right axis undefined. Other top-down cameras here do the same.
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 0.001f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // The alphas at these points are 0.1, 0.4, 0.6 and 0.9, two on each side of the 0.5 cutoff. A
  // dropped pixel shows the black clear colour, so its red channel is 0.
  for (const auto& [z, kept] : std::vector<std::pair<float, bool>>{{-0.8f, false}, {-0.2f, false}, {0.2f, true}, {0.8f, true}}) {
    const Eigen::Vector2i p = pixel_of(app, camera, {0.0f, 0.0f, z});
    EXPECT_EQ(texel(*picture, p.x(), p.y())[0], kept ? 255 : 0) << "z = " << z << " at " << p.transpose();
  }
}

TEST_F(PbrForwardTest, ABlendedQuadOverAnOpaqueOneGivesTheBlendedColour) {
  auto& app = make_app();
  add_pbr_plugins(app);
  spawn_mesh(app, mesh::plane({1.0f, 1.0f}), unlit(1.0f, 0.0f, 0.0f));
  // The blended quad floats above the red one, nearer to the camera, so it has to be drawn over a
  // red that is already in the target.
  spawn_mesh(app, mesh::plane({0.5f, 0.5f}), unlit(0.0f, 0.0f, 1.0f, 0.25f), {0.0f, 0.5f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 0.001f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // c·a + d·(1 − a) with a = 0.25: (0.75, 0, 0.25).
  EXPECT_TRUE(near_color(texel(*picture, 64, 64), {0.75f, 0.0f, 0.25f}, 1));
  // Seen from height 3, the quad at height 0.5 covers the lower plane out to 0.5 · 3 / 2.5 = 0.6,
  // so a point at 0.8 shows plain red.
  const Eigen::Vector2i outside = pixel_of(app, camera, {0.8f, 0.0f, 0.8f});
  EXPECT_EQ(texel(*picture, outside.x(), outside.y()), (std::array<int, 4>{255, 0, 0, 255}));
}

// The plane faces +Y and the camera looks up from y = −3, so it sees only the back. A new app per
// pass keeps the first plane out of the second picture.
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

// The two lights stand 1 unit above the plane at x = −1 and x = 1, far enough apart that neither
// reaches the other's sample point: the spot's cone is narrow, and the point light's range of 2
// ends before the distance of √5 ≈ 2.24.
TEST_F(PbrForwardTest, APointLightAndASpotLightLightThePlaneByTheInverseSquareLawWithinTheirRangeAndCone) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // 4π lumens: 1 candela. At height h straight above a point, E = I / h² with the range
  // window (1 − (d²/r²)²)².
  pbr::PointLight point;
  point.intensity = 4.0f * std::numbers::pi_v<float>;
  point.range = 2.0f;
  app.world().spawn(point, transform::Transform::from_xyz(-1.0f, 1.0f, 0.0f));
  pbr::SpotLight spot;
  spot.intensity = 4.0f * std::numbers::pi_v<float>;
  spot.range = 100.0f;
  spot.inner_angle = 0.1f;
  spot.outer_angle = 0.2f;
  transform::Transform down = transform::Transform::from_xyz(1.0f, 1.0f, 0.0f);
  // A spot light shines along its local −Z axis, so this turns it to point straight down.
  down.rotation = app_framework::transform::rotation_between(-Eigen::Vector3f::UnitZ(), -Eigen::Vector3f::UnitY());
  app.world().spawn(spot, down);
  spawn_mesh(app, mesh::plane({2.0f, 1.0f}), matte(0.8f, 0.8f, 0.8f));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 4.0f, 0.001f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // With d = 1 and r = 2 the window is (1 − (1/4)²)² = (15/16)² ≈ 0.879, which brings the expected
  // value to about 0.224. The short range makes a missing window visible.
  const float window = std::pow(1.0f - std::pow(1.0f / 4.0f, 2.0f), 2.0f);
  const float below_point = 0.8f / std::numbers::pi_v<float> * window;  // E = 1 lux · window, n · l = 1
  const Eigen::Vector2i p = pixel_of(app, camera, {-1.0f, 0.0f, 0.0f});
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(below_point), 1));
  const Eigen::Vector2i s = pixel_of(app, camera, {1.0f, 0.0f, 0.0f});
  // At range 100 the window is practically 1, so this sample tests the spot's intensity and inner
  // cone alone, at about 0.255.
  const float window_spot = std::pow(1.0f - std::pow(1.0f / 10000.0f, 2.0f), 2.0f);
  EXPECT_TRUE(near_color(texel(*picture, s.x(), s.y()), Eigen::Vector3f::Constant(0.8f / std::numbers::pi_v<float> * window_spot), 1))
      << "inside the inner cone";
  // The outer angle of 0.2 rad is about 11.5°. The point is also beyond the point light's range,
  // so exactly 0 is expected.
  const Eigen::Vector2i outside = pixel_of(app, camera, {1.0f, 0.0f, 0.6f});  // 31° off the spot's axis
  EXPECT_EQ(texel(*picture, outside.x(), outside.y())[0], 0) << "outside the outer cone";
}

TEST_F(PbrForwardTest, ABaseColourTextureIsSampledThroughTheUvTransform) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // A 2×1 texture: left texel red, right texel blue, sampled nearest.
  image::Image image = image::Image::filled(2, 1, render::TextureFormat::Rgba8Unorm,
                                            {std::byte{255}, std::byte{0}, std::byte{0}, std::byte{255}});
  // Bytes 4 to 7 are the right texel, filled red like the left one. Changing its red and blue
  // bytes makes it blue; green and alpha keep their values.
  image.data[4] = std::byte{0};
  image.data[6] = std::byte{255};
  const auto texture = app.world().resource<asset::Assets<image::Image>>().add(std::move(image));
  StandardMaterial material = unlit(1, 1, 1);
  material.base_color_texture = texture;
  spawn_mesh(app, mesh::plane({1.0f, 1.0f}), material);
  StandardMaterial mirrored = material;
  // The values fill the matrix row by row: u' = −1 · u + 0 · v + 1 and v' = v. `mirrored` is a
  // copy that shares the texture, so the first plane keeps its own transform.
  mirrored.uv_transform << -1, 0, 1, 0, 1, 0;  // u' = 1 − u
  spawn_mesh(app, mesh::plane({1.0f, 1.0f}), mirrored, {0.0f, 0.0f, 2.5f});
  // The planes cover z from −1 to 1 and from 1.5 to 3.5. The camera looks down on the middle of
  // the gap to see both in one picture.
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 6.0f, 1.251f}, {0.0f, 0.0f, 1.25f});
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  const auto at = [&](float x, float z) {
    const Eigen::Vector2i p = pixel_of(app, camera, {x, 0.0f, z});
    return texel(*picture, p.x(), p.y());
  };
  // U runs from 0 at x = −1 to 1 at x = 1, so x = −0.5 is u = 0.25, the left texel, and on the
  // mirrored plane u' = 0.75, the right one.
  EXPECT_EQ(at(-0.5f, 0.0f), (std::array<int, 4>{255, 0, 0, 255})) << "u < ½: the left texel";
  EXPECT_EQ(at(0.5f, 0.0f), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(at(-0.5f, 2.5f), (std::array<int, 4>{0, 0, 255, 255})) << "mirrored";
  EXPECT_EQ(at(0.5f, 2.5f), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(PbrForwardTest, ANormalMapTiltsTheShadingNormalInTheTangentFrame) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // Already of unit length, and without a z part, so the sign of the map's green axis cannot
  // affect the result.
  const Eigen::Vector3f to_light(0.6f, 0.8f, 0.0f);
  spawn_sun(app, to_light, 2.0f);
  // One texel: the tangent-space normal (0.6, 0, 0.8) as n · 0.5 + 0.5 in 8 bits.
  image::Image normals = image::Image::filled(1, 1, render::TextureFormat::Rgba8Unorm,
                                              {std::byte{204}, std::byte{128}, std::byte{230}, std::byte{255}});
  StandardMaterial material = matte(0.8f, 0.8f, 0.8f);
  material.normal_map_texture = app.world().resource<asset::Assets<image::Image>>().add(std::move(normals));
  spawn_mesh(app, mesh::plane({1.0f, 1.0f}), material);
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 0.001f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // The plane's tangent is +X (U grows along +X) and its normal +Y, so the map's normal is
  // (m.x, m.z, ∓m.y) / |m| in the world, with m decoded as 2 · byte / 255 − 1.
  const Eigen::Vector3f m = Eigen::Vector3f(204, 128, 230) * (2.0f / 255.0f) - Eigen::Vector3f::Ones();
  // The tilted normal points almost straight at the sun: n · l ≈ 1 and the expected value is about
  // 0.51. With the plane's own normal the cosine would be 0.8 and the value about 0.41, well
  // outside the tolerance.
  const float n_dot_l = (m.x() * to_light.x() + m.z() * to_light.y()) / m.norm();
  const float lit = 0.8f / std::numbers::pi_v<float> * 2.0f * n_dot_l;
  EXPECT_TRUE(near_color(texel(*picture, 64, 64), Eigen::Vector3f::Constant(lit), 1));
}

// The first picture makes sure the mesh has been drawn with its old layout before the asset
// changes under the same handle.
TEST_F(PbrForwardTest, AMeshChangedInPlaceToAnotherLayoutIsDrawnWithAPipelineForIt) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const ecs::Entity cube = spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), unlit(1, 1, 1));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero());
  const auto white = render_scene(app, camera);
  ASSERT_TRUE(white);
  EXPECT_EQ(texel(*white, 64, 64), (std::array<int, 4>{255, 255, 255, 255}));
  // Vertex colours join the mesh: its layout, and so its pipeline, changes.
  const auto handle = app.world().get<mesh::Mesh3d>(cube)->handle;
  mesh::Mesh& m = *app.world().resource<asset::Assets<mesh::Mesh>>().get_mut(handle.id());
  // One colour per position keeps the attributes equal in length. The material stays white, so red
  // can come only from the new vertex colours.
  m.colors.assign(m.positions.size(), Eigen::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
  // Frames run here so that the changed mesh can reach the renderer before the second picture is
  // taken.
  for (int i = 0; i < 3; ++i) app.update();
  const auto red = render_scene(app, camera);
  ASSERT_TRUE(red);
  EXPECT_EQ(texel(*red, 64, 64), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(PbrForwardTest, AnHdrCameraTonemapsInItsOwnPassWithAcesFitted) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // Green is 2.0 on purpose: a target that clips at 1 would lose it before tonemapping and give
  // another result.
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), unlit(0.5f, 2.0f, 0.1f));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero());
  app.world().get_mut<render::Camera>(camera.entity).value()->hdr = true;
  app.world().insert(camera.entity, render::Tonemapping::AcesFitted);
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // The fit: M_out · ((v (v + 0.0245786) − 0.000090537) / (v (0.983729 v + 0.432951) + 0.238081)), v = M_in · c.
  Eigen::Matrix3f in, out;
  in << 0.59719f, 0.35458f, 0.04823f, 0.07600f, 0.90834f, 0.01566f, 0.02840f, 0.13383f, 0.83777f;
  out << 1.60475f, -0.53108f, -0.07367f, -0.10208f, 1.10813f, -0.00605f, -0.00327f, -0.07276f, 1.07602f;
  const Eigen::Vector3f v = in * Eigen::Vector3f(0.5f, 2.0f, 0.1f);
  const Eigen::Array3f va = v.array();
  const Eigen::Array3f a = va * (va + 0.0245786f) - 0.000090537f;
  const Eigen::Array3f b = va * (0.983729f * va + 0.4329510f) + 0.238081f;
  // For this colour v ≈ (1.013, 1.856, 0.366), the fitted curve gives about (0.623, 0.788, 0.270),
  // and the output matrix turns that into about (0.56, 0.81, 0.23). The clamp matches what the
  // picture can store.
  const Eigen::Vector3f expected = (out * (a / b).matrix()).cwiseMax(0.0f).cwiseMin(1.0f);
  EXPECT_TRUE(near_color(texel(*picture, 64, 64), expected, 1));
}

// A 3-D camera that names a schedule of its own keeps its 3-D settings and view
// bindings but is driven through that schedule, not Core3d.
TEST_F(PbrForwardTest, A3dCameraWithItsOwnScheduleRunsItInsteadOfCore3d) {
  auto& app = make_app();
  add_pbr_plugins(app);
  // The systems below hold references to these counters, so the app must not update once this test
  // body has returned.
  int own = 0, core = 0;
  render::render_app(app).schedule(render::Core3d).add_systems(
      app::system("count_core", [&](ecs::World&) { ++core; }));
  // Inside the lambda `render` is the world passed in, yet `render::` still names the namespace,
  // since a name before `::` is looked up only among namespaces, types and templates.
  render::render_app(app).schedule("Batched").add_systems(app::system("count_own", [&](ecs::World& render) {
    ++own;
    EXPECT_TRUE(render.has<render::ExtractedCamera3d>(render.resource<render::CurrentView>().entity));
  }));
  const PbrCamera camera = spawn_camera_3d(app, {0, 0, 3}, Eigen::Vector3f::Zero());
  // Set before the first update; otherwise a frame could run Core3d for this camera and `core`
  // would not stay 0.
  app.world().get_mut<render::Camera>(camera.entity).value()->schedule = "Batched";
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), unlit(1, 0, 0), Eigen::Vector3f::Zero());
  app.update();
  app.update();
  // Two direct updates with a single camera give exactly two runs. The updates are called here and
  // not through render_scene, so the frame count is known.
  EXPECT_EQ(own, 2);
  EXPECT_EQ(core, 0);
}

}  // namespace app_framework_test
