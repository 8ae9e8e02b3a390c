#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;

using namespace app_framework;
using pbr::StandardMaterial;

class PbrShadowsTest : public GpuTest {};

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float albedo = 0.8f;

StandardMaterial matte() {
  StandardMaterial m = StandardMaterial::from_color({albedo, albedo, albedo, 1});
  m.reflectance = 0.0f;  // no specular: Lambert only, and ambient light = albedo · brightness
  m.perceptual_roughness = 1.0f;
  return m;
}

/// A transform at `position` whose −Z points along `direction`.
transform::Transform shining(const Eigen::Vector3f& position, const Eigen::Vector3f& direction) {
  transform::Transform pose = transform::Transform::from_xyz(position.x(), position.y(), position.z());
  pose.rotation = app_framework::transform::rotation_between(-Eigen::Vector3f::UnitZ(), direction.normalized());
  return pose;
}

/// Lambert under a light of intensity I candela at `light`, seen at point p of a plane
/// with normal n (+Y unless given), with the range window (1 − (d²/r²)²)².
float point_lit(const Eigen::Vector3f& light, const Eigen::Vector3f& p, float candela, float range,
                const Eigen::Vector3f& n = Eigen::Vector3f::UnitY()) {
  const Eigen::Vector3f to_light = light - p;
  const float d2 = to_light.squaredNorm();
  const float window = std::pow(std::clamp(1.0f - (d2 / (range * range)) * (d2 / (range * range)), 0.0f, 1.0f), 2.0f);
  return albedo / pi * candela / d2 * (n.dot(to_light) / std::sqrt(d2)) * window;
}

/// A shadowing spot light 3 m above a small cube floating over a plane, and a camera
/// looking down at them.
struct SpotOverCube {
  pbr::SpotLight spot;
  Eigen::Vector3f position;
  PbrCamera camera;
};

SpotOverCube spawn_spot_over_cube(app::App& app) {
  const Eigen::Vector3f position(0.0f, 3.0f, 0.0f);
  pbr::SpotLight spot;
  spot.intensity = 300.0f;
  spot.range = 100.0f;
  spot.inner_angle = 0.5f;
  spot.outer_angle = 0.6f;
  spot.shadows_enabled = true;
  app.world().spawn(spot, shining(position, -Eigen::Vector3f::UnitY()));
  spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte());
  spawn_mesh(app, mesh::cuboid({0.3f, 0.3f, 0.3f}), matte(), {0.0f, 1.0f, 0.0f});
  return {spot, position, spawn_camera_3d(app, {0.0f, 4.0f, 3.0f}, Eigen::Vector3f::Zero())};
}

}  // namespace

// A unit cube floating over a 4×4 plane under a sun straight above: the plane below it
// gets only the ambient light, the rest sun and ambient, through forward and deferred
// lighting and each filter; a cube that casts no shadow or a plane that receives none
// leaves the plane lit, and so does a view that says it draws no receiver (it gets no
// cascades to look up).
TEST(ShadowFilterConstants, EachMethodSetsItsOwnConstantOfTheThree) {
  using pbr::ShadowFilterMethodKey;
  const ShadowFilterMethodKey methods[] = {ShadowFilterMethodKey::Hardware2x2, ShadowFilterMethodKey::Gaussian,
                                           ShadowFilterMethodKey::Temporal};
  for (std::uint32_t m = 0; m < 3; ++m) {
    const auto constants = pbr::shadow_filter_constants(methods[m]);
    ASSERT_EQ(constants.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(constants[i].id, i + 1) << "the constant ids of shadows.glsl";
      EXPECT_EQ(constants[i].value, i == m) << "method " << m << ", constant " << i + 1;
    }
  }
}

TEST_F(PbrShadowsTest, ACubeUnderTheSunShadowsThePlaneBelowItToTheAmbientValue) {
  const float illuminance = 2.0f, ambient = 0.2f;
  const float ambient_only = albedo * ambient;
  const float lit = albedo / pi * illuminance + ambient_only;
  struct Case {
    std::string name;
    bool deferred = false;
    pbr::ShadowFilteringMethod filter = pbr::ShadowFilteringMethod::Gaussian;
    bool cube_casts = true, plane_receives = true;
    float below_cube;
    bool view_draws_receivers = true;
  };
  const std::vector<Case> cases{
      {"forward", false, pbr::ShadowFilteringMethod::Gaussian, true, true, ambient_only},
      {"deferred", true, pbr::ShadowFilteringMethod::Gaussian, true, true, ambient_only},
      {"hardware 2x2", false, pbr::ShadowFilteringMethod::Hardware2x2, true, true, ambient_only},
      {"temporal", false, pbr::ShadowFilteringMethod::Temporal, true, true, ambient_only},
      {"deferred temporal", true, pbr::ShadowFilteringMethod::Temporal, true, true, ambient_only},
      {"not a caster", false, pbr::ShadowFilteringMethod::Gaussian, false, true, lit},
      {"deferred, not a caster", true, pbr::ShadowFilteringMethod::Gaussian, false, true, lit},
      {"not a receiver", false, pbr::ShadowFilteringMethod::Gaussian, true, false, lit},
      {"deferred, not a receiver", true, pbr::ShadowFilteringMethod::Gaussian, true, false, lit},
      {"a view without receivers", false, pbr::ShadowFilteringMethod::Gaussian, true, true, lit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& app = make_app();
    add_pbr_plugins(app);
    app.world().resource<pbr::AmbientLight>().brightness = ambient;
    if (c.deferred) app.world().insert_resource(render::DefaultOpaqueRendererMethod{render::OpaqueRendererMethod::Deferred});
    pbr::DirectionalLight sun;
    sun.illuminance = illuminance;
    sun.shadows_enabled = true;
    app.world().spawn(sun, shining(Eigen::Vector3f::Zero(), -Eigen::Vector3f::UnitY()));
    const ecs::Entity plane = spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte());
    const ecs::Entity cube = spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(), {0.0f, 1.5f, 0.0f});
    if (!c.cube_casts) app.world().insert(cube, mesh::NotShadowCaster{});
    if (!c.plane_receives) app.world().insert(plane, mesh::NotShadowReceiver{});
    const PbrCamera camera = spawn_camera_3d(app, {0.0f, 4.0f, 3.0f}, Eigen::Vector3f::Zero());
    app.world().insert(camera.entity, c.filter);
    if (c.deferred) app.world().insert(camera.entity, render::DeferredPrepass{});
    if (!c.view_draws_receivers)
      render::render_app(app).schedule(render::Render).add_systems(
          app::system("say_no_receivers",
                      [](ecs::World& render) {
                        for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<render::ExtractedView>>(render).entities())
                          render.insert(view, pbr::ViewShadowReceivers{false});
                      })
              .in_set(std::string(render::RenderSet::Queue)));
    const auto picture = render_scene(app, camera);
    ASSERT_TRUE(picture);
    for (const auto& [point, expected] : std::vector<std::pair<Eigen::Vector3f, float>>{
             {{0.0f, 0.0f, 0.0f}, c.below_cube}, {{0.3f, 0.0f, 0.3f}, c.below_cube}, {{-1.5f, 0.0f, 1.5f}, lit}, {{1.2f, 0.0f, 0.9f}, lit}}) {
      const Eigen::Vector2i p = pixel_of(app, camera, point);
      EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(expected), 2)) << point.transpose();
    }
    if (c.name == "forward") {
      EXPECT_TRUE(matches_golden(*picture, "app-framework", "shadow_directional"));
    }
  }
}

// Two suns with shadows, one straight above and one from 45° over +X: each lights the
// plane where only the other's shadow falls (their cascades in layers of their own).
TEST_F(PbrShadowsTest, TwoSunsEachCastTheirOwnShadow) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const float ambient = 0.2f, above = 2.0f, slanted = 1.0f;
  app.world().resource<pbr::AmbientLight>().brightness = ambient;
  const Eigen::Vector3f to_slanted = Eigen::Vector3f(1, 1, 0).normalized();
  for (const auto& [illuminance, to_light] :
       std::vector<std::pair<float, Eigen::Vector3f>>{{above, Eigen::Vector3f::UnitY()}, {slanted, to_slanted}}) {
    pbr::DirectionalLight sun;
    sun.illuminance = illuminance;
    sun.shadows_enabled = true;
    app.world().spawn(sun, shining(Eigen::Vector3f::Zero(), -to_light));
  }
  spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte());
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(), {0.0f, 1.5f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 4.0f, 3.0f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // The slanted sun's shadow of the cube (x − y for its x in [−0.5, 0.5], y in [1, 2])
  // spans x from −2.5 to −0.5; the sun above shades |x| < 0.5.
  const float lambert = albedo / pi, base = albedo * ambient;
  for (const auto& [point, expected] : std::vector<std::pair<Eigen::Vector3f, float>>{
           {{0.0f, 0.0f, 0.0f}, base + lambert * slanted * to_slanted.y()},
           {{-1.5f, 0.0f, 0.0f}, base + lambert * above},
           {{1.2f, 0.0f, 0.9f}, base + lambert * (above + slanted * to_slanted.y())}}) {
    const Eigen::Vector2i p = pixel_of(app, camera, point);
    EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(expected), 2)) << point.transpose();
  }
}

// The shadow's edge across the plane (x from 0 to 1 at z = 0; the cube's side is at 0.5)
// is as wide as the filter makes it: about a texel for the bilinear tap of coarse
// 64-texel maps, about three for the Gaussian and temporal kernels, a pixel or two for the
// default 2048-texel maps.
TEST_F(PbrShadowsTest, ThePenumbraWidensWithTheFilterKernelAndTheMapTexels) {
  const float illuminance = 2.0f, ambient = 0.2f;
  const int dark = static_cast<int>(std::lround(albedo * ambient * 255)),
            bright = static_cast<int>(std::lround((albedo / pi * illuminance + albedo * ambient) * 255));
  auto penumbra_pixels = [&](pbr::ShadowFilteringMethod filter, std::uint32_t map_size) {
    auto& app = make_app();
    add_pbr_plugins(app);
    app.world().resource<pbr::AmbientLight>().brightness = ambient;
    app.world().resource<pbr::DirectionalLightShadowMap>().size = map_size;
    pbr::DirectionalLight sun;
    sun.illuminance = illuminance;
    sun.shadows_enabled = true;
    app.world().spawn(sun, shining(Eigen::Vector3f::Zero(), -Eigen::Vector3f::UnitY()));
    spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte());
    spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(), {0.0f, 1.5f, 0.0f});
    // Close enough that the row lies in the first cascade only (before its overlap at 4).
    const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 2.0f}, Eigen::Vector3f::Zero());
    app.world().insert(camera.entity, filter);
    const auto picture = render_scene(app, camera);
    EXPECT_TRUE(picture);
    if (!picture) return -1;
    const int row = pixel_of(app, camera, Eigen::Vector3f::Zero()).y();
    int between = 0;
    for (int x = pixel_of(app, camera, Eigen::Vector3f::Zero()).x(); x <= pixel_of(app, camera, {1, 0, 0}).x(); ++x) {
      const int v = texel(*picture, x, row)[0];
      EXPECT_TRUE(v >= dark - 2 && v <= bright + 2) << "x " << x << ": " << v;
      if (v > dark + 2 && v < bright - 2) ++between;
    }
    return between;
  };
  using pbr::ShadowFilteringMethod;
  const int hardware = penumbra_pixels(ShadowFilteringMethod::Hardware2x2, 64);
  const int gaussian = penumbra_pixels(ShadowFilteringMethod::Gaussian, 64);
  const int temporal = penumbra_pixels(ShadowFilteringMethod::Temporal, 64);
  const int fine = penumbra_pixels(ShadowFilteringMethod::Gaussian, 2048);
  EXPECT_GE(hardware, 2);
  EXPECT_GE(gaussian, 2 * hardware);
  EXPECT_GE(temporal, 2 * hardware);
  EXPECT_LE(fine, 2);
}

// A map size the device cannot make (0 here) is clamped, with one warning however many
// frames ask for it.
TEST_F(PbrShadowsTest, MapSizesOutsideTheDevicesRangeAreClampedWithOneWarning) {
  tarven_log_testing::LogCapture log(spdlog::level::warn);
  auto& app = make_app();
  add_pbr_plugins(app);
  app.world().resource<pbr::DirectionalLightShadowMap>().size = 0;
  app.world().resource<pbr::PointLightShadowMap>().size = 0;
  pbr::DirectionalLight sun;
  sun.shadows_enabled = true;
  app.world().spawn(sun, shining(Eigen::Vector3f::Zero(), -Eigen::Vector3f::UnitY()));
  pbr::PointLight point;
  point.shadows_enabled = true;
  app.world().spawn(point, transform::Transform::from_xyz(0.0f, 3.0f, 0.0f));
  spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte());
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(), {0.0f, 1.5f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 4.0f, 3.0f}, Eigen::Vector3f::Zero());
  ASSERT_TRUE(render_scene(app, camera));
  app.update();
  app.update();
  const std::string text = log.text();
  for (const std::string setting : {"DirectionalLightShadowMap", "PointLightShadowMap"}) {
    const std::string warning = setting + " size 0 is not within 1 to ";
    const auto first = text.find(warning);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos) << "once: " << text;
  }
}

// A spot light straight above a cube over the plane: its shadow is black (no ambient
// light), the plane around it lit by the inverse-square law.
TEST_F(PbrShadowsTest, ASpotLightCastsTheCubesShadowOnThePlane) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const auto [spot, position, camera] = spawn_spot_over_cube(app);
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  const Eigen::Vector2i below = pixel_of(app, camera, {0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(near_color(texel(*picture, below.x(), below.y()), Eigen::Vector3f::Zero(), 2));
  // (1, 0, 0.5) is 0.36 rad off the axis, inside the inner cone.
  const Eigen::Vector3f aside(1.0f, 0.0f, 0.5f);
  const Eigen::Vector2i p = pixel_of(app, camera, aside);
  const float lit = point_lit(position, aside, spot.intensity / (4.0f * pi), spot.range);
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(lit), 2)) << lit;
  EXPECT_TRUE(matches_golden(*picture, "app-framework", "shadow_spot"));
}

// The view's shadow entries follow its lights: a point light with shadows on a layer the
// camera does not see and one without shadows come before the spot light; the spot still
// shadows the plane with its own map and the unshadowed light reaches below the cube.
TEST_F(PbrShadowsTest, EachLightOfAViewLooksUpItsOwnMap) {
  auto& app = make_app();
  add_pbr_plugins(app);
  pbr::PointLight hidden;
  hidden.intensity = 1000.0f;
  hidden.shadows_enabled = true;
  app.world().spawn(hidden, transform::Transform::from_xyz(0.0f, 0.5f, 1.0f), render::RenderLayers::layer(1));
  const Eigen::Vector3f side(-2.0f, 0.3f, 0.0f);
  pbr::PointLight unshadowed;
  unshadowed.intensity = 20.0f;
  unshadowed.range = 100.0f;
  app.world().spawn(unshadowed, transform::Transform::from_xyz(side.x(), side.y(), side.z()));
  const auto [spot, position, camera] = spawn_spot_over_cube(app);
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  const float candela = 1.0f / (4.0f * pi);
  for (const auto& [point, spot_reaches] :
       std::vector<std::pair<Eigen::Vector3f, bool>>{{{0.0f, 0.0f, 0.0f}, false}, {{1.0f, 0.0f, 0.5f}, true}}) {
    const float expected = point_lit(side, point, unshadowed.intensity * candela, unshadowed.range) +
                           (spot_reaches ? point_lit(position, point, spot.intensity * candela, spot.range) : 0.0f);
    const Eigen::Vector2i p = pixel_of(app, camera, point);
    EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(expected), 2)) << point.transpose();
  }
}

// A point light between a floor and a ceiling with a small cube on each side (+X, −X,
// +Z, −Z), one below it (−Y) and one above (+Y): each cube's shadow falls on the floor or
// the ceiling where its direction from the light meets it, through the cube face of that
// direction; between them the planes are lit. The ceiling faces down, casts nothing and
// is seen only by a second camera below it.
TEST_F(PbrShadowsTest, APointLightCastsShadowsThroughEachFaceOfItsCube) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const Eigen::Vector3f position(0.0f, 1.5f, 0.0f);
  pbr::PointLight point;
  point.intensity = 100.0f;
  point.range = 100.0f;
  point.shadows_enabled = true;
  app.world().spawn(point, transform::Transform::from_xyz(position.x(), position.y(), position.z()));
  spawn_mesh(app, mesh::plane({3.0f, 3.0f}), matte());
  const std::vector<Eigen::Vector3f> sides{{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Eigen::Vector3f& side : sides)
    spawn_mesh(app, mesh::cuboid({0.15f, 0.15f, 0.15f}), matte(), position + side - Eigen::Vector3f(0, 0.6f, 0));
  // Halfway to the floor (and to the ceiling), 0.4 out along +X: its shadow spans x from
  // 0.42 to 1.38.
  spawn_mesh(app, mesh::cuboid({0.15f, 0.15f, 0.15f}), matte(), {0.4f, 0.75f, 0.0f});
  spawn_mesh(app, mesh::cuboid({0.15f, 0.15f, 0.15f}), matte(), {0.4f, 2.25f, 0.0f});
  const ecs::Entity ceiling = spawn_mesh(app, mesh::plane({3.0f, 3.0f}), matte(), {0.0f, 3.0f, 0.0f});
  app.world().get_mut<transform::Transform>(ceiling).value()->rotation =
      Eigen::Quaternionf(Eigen::AngleAxisf(pi, Eigen::Vector3f::UnitX()));
  app.world().insert(ceiling, mesh::NotShadowCaster{});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 8.0f, 0.01f}, Eigen::Vector3f::Zero());
  const PbrCamera up = spawn_camera_3d(app, {0.0f, 0.2f, 0.01f}, {0.0f, 3.0f, 0.0f});
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  const auto ceiling_picture = render_scene(app, up);
  ASSERT_TRUE(ceiling_picture);
  const Eigen::Vector2i shadowed_above = pixel_of(app, up, {0.9f, 3.0f, 0.0f});
  EXPECT_TRUE(near_color(texel(*ceiling_picture, shadowed_above.x(), shadowed_above.y()), Eigen::Vector3f::Zero(), 2));
  const Eigen::Vector3f above(-0.5f, 3.0f, -0.5f);
  const Eigen::Vector2i a = pixel_of(app, up, above);
  const float lit_above = point_lit(position, above, point.intensity / (4.0f * pi), point.range, -Eigen::Vector3f::UnitY());
  EXPECT_TRUE(near_color(texel(*ceiling_picture, a.x(), a.y()), Eigen::Vector3f::Constant(lit_above), 2)) << lit_above;
  // A cube's centre lies 0.6 below the light per unit out: the plane 1.5 below, 2.5 out.
  for (const Eigen::Vector3f& side : sides) {
    const Eigen::Vector2i p = pixel_of(app, camera, side * 2.5f);
    EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f::Zero(), 2)) << side.transpose();
    const Eigen::Vector3f between = (side + side.cross(Eigen::Vector3f::UnitY())).normalized() * 2.0f;
    const Eigen::Vector2i q = pixel_of(app, camera, between);
    const float lit = point_lit(position, between, point.intensity / (4.0f * pi), point.range);
    EXPECT_TRUE(near_color(texel(*picture, q.x(), q.y()), Eigen::Vector3f::Constant(lit), 2)) << between.transpose();
  }
  const Eigen::Vector2i shadowed_below = pixel_of(app, camera, {0.9f, 0.0f, 0.0f});
  EXPECT_TRUE(near_color(texel(*picture, shadowed_below.x(), shadowed_below.y()), Eigen::Vector3f::Zero(), 2));
  const Eigen::Vector3f below(-0.5f, 0.0f, -0.5f);
  const Eigen::Vector2i b = pixel_of(app, camera, below);
  const float lit = point_lit(position, below, point.intensity / (4.0f * pi), point.range);
  EXPECT_TRUE(near_color(texel(*picture, b.x(), b.y()), Eigen::Vector3f::Constant(lit), 2)) << lit;
  EXPECT_TRUE(matches_golden(*picture, "app-framework", "shadow_point"));
}

}  // namespace app_framework_test
