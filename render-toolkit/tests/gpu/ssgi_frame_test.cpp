/*
 * Renders small scenes through the whole deferred renderer with SSGI on and checks the pictures,
 * buffers and render-world state that come out. A test builds an app with make_ssgi_app, spawns
 * meshes and a camera, and, where it looks at pixels or GPU buffers, calls settle first so that
 * the pipelines are ready and the temporal filters have converged. The main world holds the
 * camera's settings, while the render world holds a corrected copy and the GPU resources, so
 * checks read from both. Two of the tests also remove the settings component and render again to
 * compare with the picture without SSGI.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/task_pools.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"
#include "support/asset_app.hpp"
#include "support/lighting_scene.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace render_toolkit_test {

using app_framework_testing::GpuTest;
using namespace app_framework;
using namespace render_toolkit::ssgi;

namespace {

/// Frames drawn once everything is ready: enough for every sub-frame cell and the
/// temporal filters to settle.
constexpr int settle_frames = 24;

// Roughness 0 with metallic 1 gives the mirror used below, and roughness 1 with metallic 0 a matte
// surface.
pbr::StandardMaterial ssgi_surface(Eigen::Vector3f color, float roughness, float metallic) {
  pbr::StandardMaterial m = pbr::StandardMaterial::from_color({color.x(), color.y(), color.z(), 1});
  m.perceptual_roughness = roughness;
  m.metallic = metallic;
  return m;
}

// Decodes the bits of a 16-bit float by hand: 0x3C00 has exponent 15 and mantissa 0, hence 1.0 ·
// 2^0 = 1. Exponent 0 marks zero and the subnormals, which lack the implicit leading 1 and count
// in steps of 2^-24. The sign bit is dropped and exponent 31 gets no special case, so the input
// must be finite and not negative.
float ssgi_half_value(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  if (exponent == 0) return std::ldexp(static_cast<float>(mantissa), -24);
  return std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, exponent - 15);
}

}  // namespace

class SsgiFrameTest : public GpuTest {
protected:
  /// The deferred renderer with SSGI (and asset loading for the blue noise), a sun from
  /// `to_light`, no ambient light.
  app::App& make_ssgi_app(ScreenSpaceGiPlugin plugin = {}, Eigen::Vector3f to_light = {0.3f, 1.0f, 0.5f},
                          float illuminance = 2.0f) {
    app::App& app = make_app();
    app.add_plugins(app::TaskPoolPlugin{});
    add_texture_loading(app, std::filesystem::temp_directory_path());
    add_deferred_plugins(app, 0.0f);
    app.add_plugins(std::move(plugin));
    transform::Transform sun;
    // Turns the sun's local +Z onto the direction towards the light. The vector is normalized
    // here, so callers may pass one of any length but zero.
    sun.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), to_light.normalized());
    pbr::DirectionalLight light;
    light.illuminance = illuminance;
    app.world().spawn(light, sun);
    return app;
  }

  /// A 128 × 128 camera with SSGI and the prepasses it reads.
  app_framework_testing::PbrCamera spawn_ssgi_camera(app::App& app, const Eigen::Vector3f& eye, const Eigen::Vector3f& at,
                                                  ScreenSpaceGlobalIllumination settings = {}) {
    const auto camera = app_framework_testing::spawn_camera_3d(app, eye, at);
    // HDR and the prepass components go on before the first update, so the camera never renders a
    // frame without them.
    app.world().get_mut<render::Camera>(camera.entity).value()->hdr = true;
    app.world().insert(camera.entity, render::MotionVectorPrepass{});
    app.world().insert(camera.entity, render::DeferredPrepass{});
    app.world().insert(camera.entity, render::DepthPrepassDoubleBuffer{});
    app.world().insert(camera.entity, settings);
    return camera;
  }

  /// Updates until the view records its SSGI passes and is lit with them, then
  /// settle_frames more.
  ::testing::AssertionResult settle(app::App& app, ecs::Entity camera) {
    if (!update_until_lit(app, camera)) return ::testing::AssertionFailure() << "never lit";
    ecs::World& render = render::render_app(app).world();
    // The pipelines resource is missing when the device's storage texture limit turns SSGI off, so
    // settle is only for apps where SSGI is active.
    const auto& p = render.resource<ScreenSpaceGiPipelines>();
    // Pipelines become ready over several frames, so this polls between updates. One pending
    // pipeline is enough to keep waiting, since its pass could not run and the picture would lack
    // its share. The view is looked up afresh at each poll.
    const bool ready = app_framework_testing::update_until(app, [&] {
      const ecs::Entity view = render_view(app, camera);
      const auto& cache = render::pipeline_cache(render);
      for (auto id : {p.ssgi_hi_z_pipeline, p.ssgi_hi_z_additional_pipeline, p.ssgi_surface_tags_pipeline,
                      p.tile_compact_mirror_pipeline, p.tile_compact_glossy_pipeline, p.tile_compact_indirect_pipeline,
                      p.ssgi_prepare_pipeline, p.ssr_mirror_pipeline, p.ssr_glossy_pipeline,
                      p.ssr_mirror_spatial_pipeline, p.ssr_glossy_spatial_pipeline, p.ssid_pipeline,
                      p.indirect_spatial_pipeline, p.temporal_pipeline, p.ssr_mirror_temporal_pipeline,
                      p.ssr_glossy_temporal_pipeline, p.denoise_pipeline, p.ssr_mirror_denoise_pipeline,
                      p.ssr_glossy_denoise_pipeline, p.upsample_pipeline, p.indirect_args_pipeline})
        if (!cache.get_pipeline(id)) return false;
      // Ready pipelines alone are not enough: the view must also have its bind groups, and the
      // lighting pass its SSGI inputs.
      return render.has<ScreenSpaceGiBindGroups>(view) && render.has<render_toolkit::deferred::SsgiLightingInputs>(view);
    });
    if (!ready) return ::testing::AssertionFailure() << "SSGI never ready";
    // Counting starts only now, because frames drawn before the passes could run add nothing to
    // the temporal history.
    for (int i = 0; i < settle_frames; ++i) app.update();
    return ::testing::AssertionSuccess();
  }

  // The component pointer is dereferenced unchecked, so call this only once settle has succeeded.
  const ScreenSpaceGiResources& resources(app::App& app, ecs::Entity camera) {
    return *render::render_app(app).world().get<ScreenSpaceGiResources>(render_view(app, camera));
  }
};

TEST_F(SsgiFrameTest, ADeviceWithFewerThanFiveStorageTexturesGetsNoSsgiAndAWarning) {
  // The two limits lie on either side of the threshold: 4 must turn SSGI off with a warning, 5
  // must keep it on without one.
  for (const std::uint32_t limit : {4u, 5u}) {
    SCOPED_TRACE(limit);
    // The capture starts before the app is built, so a warning logged while the plugins are being
    // added is caught too.
    const tarven_log_testing::LogCapture log;
    ScreenSpaceGiPlugin plugin;
    // Stands in for the query of the real device, so both outcomes can be tested on one GPU.
    plugin.storage_texture_limit = [limit](const render::RenderDevice&) { return limit; };
    app::App& app = make_ssgi_app(plugin);
    const auto camera = spawn_ssgi_camera(app, {0.0f, 2.0f, 3.0f}, Eigen::Vector3f::Zero());
    app_framework_testing::spawn_mesh(app, mesh::plane({2.0f, 2.0f}), ssgi_surface({0.8f, 0.8f, 0.8f}, 1.0f, 0.0f));
    // The frame renders either way.
    ASSERT_TRUE(app_framework_testing::render_scene(app, camera));
    ecs::World& render = render::render_app(app).world();
    const bool warned = log.text().find(std::string(ssgi_limit_warning)) != std::string::npos;
    EXPECT_EQ(warned, limit < 5);
    EXPECT_EQ(render.contains_resource<ScreenSpaceGiPipelines>(), limit >= 5);
    EXPECT_EQ(render.contains_resource<SsgiSettingsUniforms>(), limit >= 5);
  }
}

TEST_F(SsgiFrameTest, TheRenderTwinFollowsTheCamerasSettingsClampedAndLosesThemWithIt) {
  app::App& app = make_ssgi_app();
  ScreenSpaceGlobalIllumination settings;
  // Both values are ones the render world does not accept as they are. The offset 5 comes down to
  // 3 and the scale 3 goes up to 4, so the correction works in both directions.
  settings.gi_denoise_offset = 5;
  settings.resolution_scale = 3;
  const auto camera = spawn_ssgi_camera(app, {0.0f, 2.0f, 3.0f}, Eigen::Vector3f::Zero(), settings);
  app.update();
  ecs::World& render = render::render_app(app).world();
  const ecs::Entity view = render_view(app, camera.entity);
  const auto* copy = render.get<ScreenSpaceGlobalIllumination>(view);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->gi_denoise_offset, 3u);
  EXPECT_EQ(copy->resolution_scale, 4u);
  // The main world keeps what was written.
  EXPECT_EQ(app.world().get<ScreenSpaceGlobalIllumination>(camera.entity)->gi_denoise_offset, 5u);
  // Only the settings go; the camera and its view entity stay. The check below therefore shows
  // that the copy itself was dropped, not that the view disappeared.
  app.world().remove<ScreenSpaceGlobalIllumination>(camera.entity);
  app.update();
  EXPECT_FALSE(render.has<ScreenSpaceGlobalIllumination>(view));
}

TEST_F(SsgiFrameTest, AMirrorFloorReflectsAColouredBox) {
  app::App& app = make_ssgi_app();
  app_framework_testing::spawn_mesh(app, mesh::plane({4.0f, 4.0f}), ssgi_surface({0.9f, 0.9f, 0.9f}, 0.0f, 1.0f));
  app_framework_testing::spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), ssgi_surface({0.9f, 0.1f, 0.1f}, 1.0f, 0.0f),
                                 {0.0f, 0.5f, 0.0f});
  const auto camera = spawn_ssgi_camera(app, {0.0f, 1.2f, 3.0f}, {0.0f, 0.3f, 0.0f});
  ASSERT_TRUE(settle(app, camera.entity));
  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // The box's front face at (0, 0.25, 0.5) mirrors to (0, −0.25, 0.5), seen on the floor
  // at the camera's line to that image point: red, as the box.
  const Eigen::Vector3f eye(0.0f, 1.2f, 3.0f), image(0.0f, -0.25f, 0.5f);
  // Cuts the line from the eye to the mirror image with the plane y = 0. The factor is 1.2 / (1.2
  // + 0.25) ≈ 0.83, which puts the point at z = 3 − 2.5 · 0.83 ≈ 0.93, on the floor in front of
  // the box.
  const Eigen::Vector3f on_floor = eye + (image - eye) * (eye.y() / (eye.y() - image.y()));
  const Eigen::Vector2i p = app_framework_testing::pixel_of(app, camera, on_floor);
  const auto reflected = app_framework_testing::texel(*picture, p.x(), p.y());
  // The added 8 makes a black pixel fail: with no reflection the test would read 0 > 8.
  EXPECT_GT(reflected[0], 2 * std::max(reflected[1], reflected[2]) + 8) << p.transpose();
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", "ssgi_mirror_floor_box"));
  // Without SSGI the metallic floor has nothing to reflect but the black sky.
  app.world().remove<ScreenSpaceGlobalIllumination>(camera.entity);
  // The removal has to reach the render world and a new frame has to be drawn before the
  // screenshot.
  for (int i = 0; i < 4; ++i) app.update();
  const auto without = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(without);
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*without, p.x(), p.y()), Eigen::Vector3f::Zero(), 2));
}

TEST_F(SsgiFrameTest, AFullyMetallicSceneTracesNoIndirectRayAndIsFullyVisible) {
  app::App& app = make_ssgi_app();
  app_framework_testing::spawn_mesh(app, mesh::plane({4.0f, 4.0f}), ssgi_surface({0.9f, 0.9f, 0.9f}, 0.5f, 1.0f));
  app_framework_testing::spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), ssgi_surface({0.9f, 0.6f, 0.2f}, 0.3f, 1.0f),
                                 {0.0f, 0.5f, 0.0f});
  const auto camera = spawn_ssgi_camera(app, {0.0f, 2.0f, 3.0f}, Eigen::Vector3f::Zero());
  ASSERT_TRUE(settle(app, camera.entity));
  render::RenderDevice& device = device_of(app);
  const ScreenSpaceGiResources& r = resources(app, camera.entity);
  // The arguments of the last compaction, the indirect diffuse one: no ray, no tile.
  const std::vector<std::byte> bytes = render::read_buffer(device, r.indirect_args_buffer, 0, 24);
  // Six integers form two indirect dispatches of x, y and z group counts, the first for rays and
  // the second for tiles. An x of 0 launches no workgroup, while y and z stay 1.
  std::array<std::uint32_t, 6> args{};
  std::memcpy(args.data(), bytes.data(), 24);
  EXPECT_EQ(args, (std::array<std::uint32_t, 6>{0, 1, 1, 0, 1, 1}));
  // The ambient visibility of a metallic surface (the floor at the centre) is 1.
  const std::vector<std::byte> ao = render::read_texture(device, r.ssao_texture.texture);
  const std::uint32_t width = r.ssao_texture.texture->width();
  // The point lies on the bare floor, in front of the box face at z = 0.5.
  const Eigen::Vector2i p = app_framework_testing::pixel_of(app, camera, {0.0f, 0.0f, 1.2f});
  std::uint16_t half = 0;
  // The camera pixel serves directly as the texel index, so the texture must have the viewport's
  // size, with rows packed at two bytes a texel.
  std::memcpy(&half, ao.data() + 2 * (static_cast<std::size_t>(p.y()) * width + p.x()), 2);
  EXPECT_FLOAT_EQ(ssgi_half_value(half), 1.0f) << p.transpose();
}

TEST_F(SsgiFrameTest, WithIntensityZeroAnOpenPlaneIsLitAsWithoutSsgi) {
  const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();
  // The same two numbers feed the scene and the formula below, so the expected colour follows if
  // they are changed.
  const float illuminance = 2.0f, albedo = 0.8f;
  app::App& app = make_ssgi_app({}, to_light, illuminance);
  pbr::StandardMaterial matte = ssgi_surface(Eigen::Vector3f::Constant(albedo), 1.0f, 0.0f);
  matte.reflectance = 0.0f;  // Lambert only
  app_framework_testing::spawn_mesh(app, mesh::plane({8.0f, 8.0f}), matte);
  ScreenSpaceGlobalIllumination settings;
  // Zero intensity does not skip SSGI: settle still demands its pipelines, bind groups and
  // lighting inputs. What is tested is that the lighting path with SSGI adds and removes nothing.
  settings.intensity = 0.0f;
  const auto camera = spawn_ssgi_camera(app, {0.0f, 2.0f, 3.0f}, Eigen::Vector3f::Zero(), settings);
  ASSERT_TRUE(settle(app, camera.entity));
  const auto with_ssgi = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(with_ssgi);
  // Lambert: L = albedo / π · E · (n · l), n = +Y, exposure 1, no tonemapping.
  const float lit = albedo / std::numbers::pi_v<float> * illuminance * to_light.y();
  // Here the formula gives 0.8 / π · 2 · 0.864 ≈ 0.44 in each channel.
  const Eigen::Vector2i p = app_framework_testing::pixel_of(app, camera, {0.3f, 0.0f, 0.6f});
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*with_ssgi, p.x(), p.y()),
                                             Eigen::Vector3f::Constant(lit), 2))
      << p.transpose();
  EXPECT_TRUE(app_framework_testing::matches_golden(*with_ssgi, "render-toolkit", "ssgi_intensity_zero_plane"));

  app.world().remove<ScreenSpaceGlobalIllumination>(camera.entity);
  for (int i = 0; i < 4; ++i) app.update();
  const auto without = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(without);
  // The largest channel difference over the whole 128 × 128 picture is kept, so a deviation far
  // from the sampled pixel, at the plane's edge for instance, also counts. A difference of up to 2
  // is left for rounding.
  int worst = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const auto a = app_framework_testing::texel(*with_ssgi, x, y), b = app_framework_testing::texel(*without, x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
    }
  EXPECT_LE(worst, 2);
}

}  // namespace render_toolkit_test
