/*
 * Lights a matte plane through the deferred pass and compares one of its pixels with a Lambert
 * value worked out by hand. The tests share the scene from lit_plane and add their own plugins
 * before it and their own camera components after it. They wait with update_until_lit, since
 * pipelines take some frames to become ready, and then read a screenshot at a known point of the
 * plane.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "support/lighting_scene.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {

using app_framework_testing::GpuTest;
using namespace app_framework;
using app_framework_testing::near_color;
using app_framework_testing::PbrCamera;
using app_framework_testing::pixel_of;
using app_framework_testing::texel;

class DeferredLightingPassTest : public GpuTest {};

namespace {

// Must be of unit length, because its y is used as n·l for the plane's +Y normal. Here y = 1 /
// √1.34 ≈ 0.864, which makes `lambert` about 0.8 / π · 2 · 0.864 ≈ 0.44. It has to stay above
// `lambert`, which is initialised from it.
const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();

/// A 2×2 matte plane (albedo 0.8, reflectance 0) under a 2-lux sun from `to_light`, seen
/// by a deferred 128×128 camera from (3, 3, 4).
PbrCamera lit_plane(app::App& app) {
  add_deferred_plugins(app, 0.0f);
  transform::Transform sun;
  // A directional light shines along its −Z, so turning +Z towards `to_light` sends the light from
  // there down onto the plane.
  sun.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), to_light);
  pbr::DirectionalLight light;
  light.illuminance = 2.0f;
  app.world().spawn(light, sun);
  pbr::StandardMaterial material = pbr::StandardMaterial::from_color({0.8f, 0.8f, 0.8f, 1.0f});
  // With no reflectance there is no specular part, and the pixel can be compared with the diffuse
  // term alone.
  material.reflectance = 0.0f;
  material.perceptual_roughness = 1.0f;
  app_framework_testing::spawn_mesh(app, mesh::plane({1.0f, 1.0f}), material);
  const PbrCamera camera = app_framework_testing::spawn_camera_3d(app, {3.0f, 3.0f, 4.0f}, Eigen::Vector3f::Zero());
  // The lighting pass works from what these prepasses write: depth, normals and the deferred
  // material data.
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, render::NormalPrepass{});
  app.world().insert(camera.entity, render::DeferredPrepass{});
  return camera;
}

/// Lambert: albedo / π · illuminance · n·l.
const Eigen::Vector3f lambert = Eigen::Vector3f::Constant(0.8f / std::numbers::pi_v<float> * 2.0f * to_light.y());

}  // namespace

TEST_F(DeferredLightingPassTest, AViewRecordsOneDeferredLightingPassAFrameLitByHand) {
  auto& app = make_app();
  app.add_plugins(render::RenderDiagnosticsPlugin{});
  const PbrCamera camera = lit_plane(app);
  ASSERT_TRUE(update_until_lit(app, camera.entity));
  // Looks the entry up afresh on each call, as it may not exist yet and a pointer kept across
  // updates could go stale. Null means nothing has been recorded so far.
  const auto recorded = [&]() -> const app::Diagnostic* {
    const auto* store = app.world().get_resource<app::DiagnosticsStore>();
    return store ? store->get("render/deferred_lighting/elapsed_gpu") : nullptr;
  };
  // GPU timings are read back some frames after the pass ran, so the count can start only once a
  // first one has arrived.
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return recorded() != nullptr; }));
  const std::size_t first = recorded()->history_len();
  for (int frame = 0; frame < 6; ++frame) app.update();
  // Six frames should add six timings; one either way allows for the late read-back. Two passes a
  // frame would add about twelve and fail the upper bound.
  EXPECT_GE(recorded()->history_len(), first + 5) << "one pass a frame";
  EXPECT_LE(recorded()->history_len(), first + 7);

  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // A point on the plane's surface, projected through the camera to find the pixel that shows it.
  const Eigen::Vector2i p = pixel_of(app, camera, {-0.5f, 0.0f, 0.5f});
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), lambert, 1));
  EXPECT_EQ(texel(*picture, 0, 0), (std::array<int, 4>{0, 0, 0, 255})) << "no material: not lit";
}

TEST_F(DeferredLightingPassTest, AViewGainingSsgiSettingsBeforeItsBindGroupsExistStaysLit) {
  auto& app = make_app();
  // Only the extraction of the settings is added, so the view asks for SSGI in the render world
  // while nothing supplies the bind groups.
  app.add_plugins(render::ExtractComponentPlugin<render_toolkit::ssgi::ScreenSpaceGlobalIllumination>{});
  const PbrCamera camera = lit_plane(app);
  ASSERT_TRUE(update_until_lit(app, camera.entity));
  app.world().insert(camera.entity, render_toolkit::ssgi::ScreenSpaceGlobalIllumination{});
  ASSERT_TRUE(update_until_lit(app, camera.entity)) << "the SSGI pipeline compiles";
  const ecs::Entity view = render_view(app, camera.entity);
  const auto* pipeline = render::render_app(app).world().get<render_toolkit::deferred::DeferredLightingPipeline>(view);
  ASSERT_NE(pipeline, nullptr);
  EXPECT_TRUE(pipeline->ssgi) << "specialised for SSGI";
  // The view keeps the plain pipeline's id beside the specialised one. The picture below shows
  // that the plane is still lit in full while the SSGI inputs are absent.
  EXPECT_NE(pipeline->pipeline_id, pipeline->plain_pipeline_id);
  for (int frame = 0; frame < 3; ++frame) app.update();
  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  const Eigen::Vector2i p = pixel_of(app, camera, {-0.5f, 0.0f, 0.5f});
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), lambert, 1)) << "lit without the SSGI inputs";
}

TEST_F(DeferredLightingPassTest, ACameraLightingAnotherPassIdLeavesTheDefaultMaterialsUnlit) {
  auto& app = make_app();
  const PbrCamera camera = lit_plane(app);
  app.world().insert(camera.entity, render_toolkit::deferred::PbrDeferredLightingDepthId{2});
  // This has to succeed although the plane stays black, so it cannot serve as proof that the plane
  // itself was lit.
  ASSERT_TRUE(update_until_lit(app, camera.entity));
  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  const Eigen::Vector2i p = pixel_of(app, camera, {-0.5f, 0.0f, 0.5f});
  EXPECT_EQ(texel(*picture, p.x(), p.y()), (std::array<int, 4>{0, 0, 0, 255})) << "its materials carry pass id 1";
  // The frames drawn in between must leave the camera's chosen id alone and not reset it to the
  // default.
  EXPECT_EQ(app.world().get<render_toolkit::deferred::PbrDeferredLightingDepthId>(camera.entity)->depth_id, 2u);
}

}  // namespace render_toolkit_test
