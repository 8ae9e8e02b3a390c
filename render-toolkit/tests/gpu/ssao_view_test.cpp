// Ambient occlusion in the frame: the plug-in's limit check, its settings' extraction,
// the pipeline variants views get, the viewport's independence of its place in the
// target, and the picture of a box in a corner.
#include <algorithm>
#include <numbers>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "support/lighting_scene.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "support/ssgi_harness.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace render_toolkit_test {

using namespace app_framework;
using namespace render_toolkit::ssao;
using app_framework_testing::PbrCamera;
using Level = ScreenSpaceAmbientOcclusionQualityLevel;

class SsaoViewTest : public app_framework_testing::GpuTest {};

namespace {

// The scene's ambient light and the expected colour of the open floor both take this value, so
// changing it moves the two together, but the golden picture would no longer match.
constexpr float ambient_brightness = 0.8f;

pbr::StandardMaterial matte(float r, float g, float b) {
  pbr::StandardMaterial m = pbr::StandardMaterial::from_color({r, g, b, 1});
  m.reflectance = 0.0f;  // diffuse only: the ambient light gives albedo × brightness × occlusion
  m.perceptual_roughness = 1.0f;
  return m;
}

// The unrotated plane faces +Y, so `rotation` has to be the turn from +Y to the direction the
// plane shall face. Each call adds its own mesh and material asset.
void spawn_plane(app::App& app, const Eigen::Vector3f& at, const Eigen::Quaternionf& rotation,
                 const pbr::StandardMaterial& material) {
  auto mesh = app.world().resource<asset::Assets<mesh::Mesh>>().add(mesh::plane({4.0f, 4.0f}));
  auto handle = app.world().resource<asset::Assets<pbr::StandardMaterial>>().add(material);
  transform::Transform pose;
  pose.translation = at;
  pose.rotation = rotation;
  app.world().spawn(mesh::Mesh3d{mesh}, pbr::MeshMaterial3d<pbr::StandardMaterial>{handle}, pose);
}

/// A floor (y = 0) and two walls (x = −1, z = −1) meeting in a corner, a box in it; lit
/// by the ambient light alone.
void corner_scene(app::App& app, ScreenSpaceAmbientOcclusionExtPlugin plugin = {}) {
  // The plug-in comes in by value, so a test can replace its limit query before handing it over;
  // the default argument keeps the query of the real device.
  add_deferred_plugins(app, ambient_brightness);
  app.add_plugins(std::move(plugin));
  const pbr::StandardMaterial grey = matte(0.8f, 0.8f, 0.8f);
  spawn_plane(app, Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), grey);
  // The walls are turned to face +Z and +X, into the room and towards the camera.
  spawn_plane(app, {0.0f, 0.0f, -1.0f}, app_framework::transform::rotation_between(Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ()),
              grey);
  spawn_plane(app, {-1.0f, 0.0f, 0.0f}, app_framework::transform::rotation_between(Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitX()),
              grey);
  // The cuboid takes half extents: the box spans −0.9 to −0.1 in x and z and 0 to 0.8 in y, so it
  // stands on the floor and leaves a gap of 0.1 to each wall. The points sampled in the picture
  // test rest on these numbers.
  app_framework_testing::spawn_mesh(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), matte(0.8f, 0.4f, 0.3f), {-0.5f, 0.4f, -0.5f});
}

// The camera looks down into the corner from the open side. The deferred prepass goes on with the
// settings, as the scene is lit by the deferred plug-ins. The default level, High, is also the one
// that the jitter test builds its pipeline keys from.
PbrCamera ao_camera(app::App& app, Level level = Level{Level::High{}}) {
  const PbrCamera camera = app_framework_testing::spawn_camera_3d(app, {2.2f, 1.8f, 2.6f}, {-0.4f, 0.3f, -0.4f});
  app.world().insert(camera.entity, render::DeferredPrepass{});
  ScreenSpaceAmbientOcclusion ao;
  ao.quality_level = level;
  app.world().insert(camera.entity, ao);
  return camera;
}

ecs::World& render_world(app::App& app) { return render::render_app(app).world(); }

/// Whether the view's AO passes can run this frame: pipelines compiled, bind groups made.
bool ao_ready(app::App& app, ecs::Entity camera) {
  ecs::World& render = render_world(app);
  const auto* twin = app.world().get<render::RenderEntity>(camera);
  // Either can be absent: the render-world twin before the camera is first extracted, the
  // pipelines where the plug-in registered nothing. Both are ruled out before they are used below,
  // so this can be polled from the first frame on.
  if (!twin || !render.get_resource<SsaoExtPipelines>()) return false;
  const auto* id = render.get<SsaoExtPipelineId>(twin->id);
  const auto& p = render.resource<SsaoExtPipelines>();
  const render::PipelineCache& cache = render::pipeline_cache(render);
  // `id` is tested first because `id->id` follows in the same expression. Only the AO pass has a
  // variant for each view; the depth and denoise pipelines are shared, so they are looked up in
  // the resource.
  return id && render.has<SsaoExtBindGroups>(twin->id) && cache.get_pipeline(id->id) &&
         cache.get_pipeline(p.preprocess_depth_pipeline) && cache.get_pipeline(p.spatial_denoise_pipeline);
}

/// The view's final AO texture after a frame that ran its passes.
std::vector<float> ao_of(app::App& app, ecs::Entity camera) {
  ecs::World& render = render_world(app);
  // The pointer is dereferenced unchecked, so the view must already have its AO textures: call
  // this only after `ao_ready` has held.
  const auto& resources = *render.get<ScreenSpaceAmbientOcclusionResources>(render_view(app, camera));
  std::vector<float> values;
  // Texels are read back as four floats, and the first is kept as the visibility: 1 is open, lower
  // is occluded.
  for (const Eigen::Vector4f& t : read_texels(render::render_device(render), resources.ao.texture)) values.push_back(t.x());
  return values;
}

}  // namespace

TEST_F(SsaoViewTest, BelowFiveStorageTexturesPerStageThePluginWarnsAndRegistersNothing) {
  // The two limits lie on either side of the threshold: 4 must be refused and 5 accepted. The
  // checks compare with `limit < 5` or `limit >= 5`, so the same lines prove presence in one round
  // and absence in the other.
  for (const std::uint32_t limit : {4u, 5u}) {
    SCOPED_TRACE(limit);
    // A new capture in each round, made before the app: it sees what the plug-in logs while
    // loading, and the warning of the round with 4 can't be found in the round with 5.
    const tarven_log_testing::LogCapture log;
    auto& app = make_app();
    ScreenSpaceAmbientOcclusionExtPlugin plugin;
    // The faked limit takes the place of the device's own, so both outcomes can be tested on the
    // same GPU.
    plugin.max_storage_textures_per_shader_stage = [limit](const render::RenderDevice&) { return limit; };
    corner_scene(app, plugin);
    const PbrCamera camera = ao_camera(app);
    // A fixed number of frames instead of a wait for `ao_ready`, which would never hold in the
    // round with 4.
    for (int i = 0; i < 3; ++i) app.update();
    const std::string warning =
        "ScreenSpaceAmbientOcclusionExtPlugin not loaded. GPU lacks support: "
        "Limits::max_storage_textures_per_shader_stage is less than 5.";
    ecs::World& render = render_world(app);
    EXPECT_EQ(log.text().find(warning) != std::string::npos, limit < 5) << log.text();
    EXPECT_EQ(render.get_resource<SsaoExtPipelines>() != nullptr, limit >= 5);
    EXPECT_EQ(render.get_resource<ViewportSizeUniforms>() != nullptr, limit >= 5);
    EXPECT_EQ(render.has<ScreenSpaceAmbientOcclusion>(render_view(app, camera.entity)), limit >= 5)
        << "without the plug-in the settings stay in the main world";
  }
}

TEST_F(SsaoViewTest, AMultisampledCameraLogsWhatItNeedsAndGetsNoAo) {
  const tarven_log_testing::LogCapture log;
  auto& app = make_app();
  corner_scene(app);
  const PbrCamera camera = ao_camera(app);
  app.world().insert(camera.entity, render::Msaa::Sample4);
  // Here too readiness never comes, so a few frames are run and then the absence is checked.
  for (int i = 0; i < 5; ++i) app.update();
  EXPECT_NE(log.text().find("SSAO is being used which requires Msaa::Off, but Msaa is currently set to Msaa::Sample4"),
            std::string::npos);
  const ecs::Entity view = render_view(app, camera.entity);
  // The settings don't reach the render world, and what depends on them must be missing as well:
  // the bind groups of the passes and the input through which deferred lighting would read the AO.
  EXPECT_FALSE(render_world(app).has<ScreenSpaceAmbientOcclusion>(view));
  EXPECT_FALSE(render_world(app).has<SsaoExtBindGroups>(view));
  EXPECT_FALSE(render_world(app).has<render_toolkit::deferred::SsaoLightingInput>(view));
}

TEST_F(SsaoViewTest, AJitteredViewGetsTheTemporalJitterVariantAndLosesItWithTheJitter) {
  auto& app = make_app();
  corner_scene(app);
  const PbrCamera camera = ao_camera(app);
  app.world().insert(camera.entity, render::TemporalJitter{});
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return ao_ready(app, camera.entity); }));
  ecs::World& render = render_world(app);
  auto& specialized = render.resource<SsaoSpecializedPipelines>();
  const auto& pipelines = render.resource<SsaoExtPipelines>();
  // Asks for the pipeline of a key through the same specializer that serves the views. A key seen
  // before gives back the id made for it, so equal ids mean that the view uses exactly that
  // variant.
  const auto id_of = [&](bool jitter) {
    return specialized.pipelines.specialize(render::pipeline_cache(render), {Level{Level::High{}}, jitter},
                                            [&](const SsaoExtPipelineKey& k) { return pipelines.specialize(k); });
  };
  const ecs::Entity view = render_view(app, camera.entity);
  EXPECT_EQ(render.get<SsaoExtPipelineId>(view)->id, id_of(true));
  // The ids only show that the two keys lead to different pipelines; this shows that the jittered
  // one really passes the define to the shader.
  const auto defs = pipelines.specialize({Level{Level::High{}}, true}).shader.defs;
  EXPECT_NE(std::find(defs.begin(), defs.end(), "TEMPORAL_JITTER"), defs.end());
  app.world().remove<render::TemporalJitter>(camera.entity);
  // One frame is enough, since the id is compared and not whether the new pipeline has finished
  // compiling.
  app.update();
  EXPECT_EQ(render.get<SsaoExtPipelineId>(view)->id, id_of(false));
}

TEST_F(SsaoViewTest, ACustomLevelOfNoSlicesAndTwentySamplesRunsAsOneSliceOfSixteenAndWarnsOnce) {
  const tarven_log_testing::LogCapture log;
  auto& app = make_app();
  corner_scene(app);
  // Both numbers are out of range, in opposite directions: 0 slices is raised to 1, and 20 samples
  // per side is cut to 16.
  const PbrCamera camera = ao_camera(app, Level{Level::Custom{0, 20}});
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return ao_ready(app, camera.entity); }));
  // More frames after the first working one, so that a warning repeated each frame would show up
  // in the log.
  for (int i = 0; i < 5; ++i) app.update();
  const std::string text = log.text();
  const std::string warning = "runs as 1 slices with 16 samples per slice side";
  const std::size_t first = text.find(warning);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(warning, first + 1), std::string::npos) << "warned once";
  ecs::World& render = render_world(app);
  const auto descriptor = render.resource<SsaoExtPipelines>().specialize({Level{Level::Custom{0, 20}}, false});
  // The constants are checked by position: the slice count comes first, the samples per slice side
  // second.
  ASSERT_EQ(descriptor.shader.uint_constants.size(), 2u);
  EXPECT_EQ(descriptor.shader.uint_constants[0].value, 1u);
  EXPECT_EQ(descriptor.shader.uint_constants[1].value, 16u);
  const std::vector<float> ao = ao_of(app, camera.entity);
  // The smallest value bounds all texels from below. The second check makes sure that the clamped
  // settings still occlude something and don't leave a visibility of 1 everywhere.
  EXPECT_GE(*std::min_element(ao.begin(), ao.end()), 0.03f);
  EXPECT_LT(*std::min_element(ao.begin(), ao.end()), 0.9f) << "the corner is occluded";
}

TEST_F(SsaoViewTest, AViewportAt33And17GivesTheSameAoAsTheSameViewAtTheOrigin) {
  auto& app = make_app();
  corner_scene(app);
  const PbrCamera at_origin = ao_camera(app);
  const PbrCamera offset = ao_camera(app);
  auto small = app_framework_testing::add_target_image(app, 64, 64);
  auto large = app_framework_testing::add_target_image(app, 128, 96);
  app.world().get_mut<render::Camera>(at_origin.entity).value()->target = render::ImageTarget{small, 1.0f};
  // The second camera sees the same scene from the same pose through a viewport of the same 64 ×
  // 64 size, so only its place differs. It fits the target: 33 + 64 = 97 of 128 columns, 17 + 64 =
  // 81 of 96 rows.
  render::Camera& moved = *app.world().get_mut<render::Camera>(offset.entity).value();
  moved.target = render::ImageTarget{large, 1.0f};
  moved.viewport = render::Viewport{33, 17, 64, 64};
  moved.order = 1;
  ASSERT_TRUE(app_framework_testing::update_until(
      app, [&] { return ao_ready(app, at_origin.entity) && ao_ready(app, offset.entity); }));
  // `ao_ready` can turn true at the end of a frame whose passes were still skipped; one more frame
  // makes sure that both textures have been written.
  app.update();
  const std::vector<float> a = ao_of(app, at_origin.entity), b = ao_of(app, offset.entity);
  ASSERT_EQ(a.size(), 64u * 64u) << "the AO textures have the viewport's size";
  // Compared exactly, without a tolerance: a pass that used target coordinates where viewport
  // coordinates are meant would read other texels. The comparison covers the length too, so the
  // second texture is also 64 × 64 and not 128 × 96.
  EXPECT_EQ(a, b);
  EXPECT_LT(*std::min_element(a.begin(), a.end()), 0.9f);
}

TEST_F(SsaoViewTest, ABoxInACornerDarkensTheCreasesAndLeavesTheOpenFloorAsLit) {
  auto& app = make_app();
  corner_scene(app);
  const PbrCamera camera = ao_camera(app);
  ASSERT_TRUE(update_until_lit(app, camera.entity));
  // A lit picture doesn't prove that the AO pipelines are ready, so both are waited for before the
  // frames that the screenshot shows.
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return ao_ready(app, camera.entity); }));
  for (int i = 0; i < 3; ++i) app.update();
  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // Open floor: albedo (8-bit in the g-buffer) × ambient brightness, visibility 1.
  const float lit = std::round(0.8f * 255.0f) / 255.0f * ambient_brightness;
  const Eigen::Vector2i open = app_framework_testing::pixel_of(app, camera, {0.6f, 0.0f, 0.5f});
  // 0.8 is 204 of 255 and survives the 8-bit rounding, so the floor should show 0.8 × 0.8 = 0.64,
  // or 163.2 in 8-bit steps.
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, open.x(), open.y()),
                                             Eigen::Vector3f::Constant(lit), 2))
      << open.transpose();
  // Without SSAO every grey surface would be lit as the open floor is, and the box's face
  // evenly: darkened are the wall just above the box's back edge (0.1 behind it), both
  // creases between the walls and the floor, and the box's face at its foot.
  const auto green_at = [&](const Eigen::Vector3f& p) {
    const Eigen::Vector2i at = app_framework_testing::pixel_of(app, camera, p);
    // Green as a byte value, so the margins below are 8-bit steps: the first wall point must stay
    // under 163.2 − 5 = 158.2.
    return float(app_framework_testing::texel(*picture, at.x(), at.y())[1]);
  };
  EXPECT_LT(green_at({-0.5f, 0.83f, -0.99f}), lit * 255.0f - 5.0f);
  EXPECT_LT(green_at({-0.95f, 0.02f, 0.3f}), lit * 255.0f - 3.0f);
  EXPECT_LT(green_at({0.3f, 0.02f, -0.97f}), lit * 255.0f - 3.0f);
  // The box has a green of 0.4 and can't be measured against the grey floor, so its front face is
  // compared with itself: the foot at y = 0.02 against the middle at y = 0.4.
  EXPECT_LT(green_at({-0.7f, 0.02f, -0.1f}), green_at({-0.5f, 0.4f, -0.1f}) - 3.0f);
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", "ssao_box_in_corner"));
}

}  // namespace render_toolkit_test
