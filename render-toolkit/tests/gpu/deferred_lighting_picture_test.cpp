#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/frame_count.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/taa/taa_pipeline.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "support/lighting_scene.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {

using app_framework_testing::GpuTest;
using namespace app_framework;

class DeferredLightingPictureTest : public GpuTest {};

namespace {

/// Frames drawn from a fresh history before the picture: from the seventh on, a still
/// pixel takes 0.015 of each frame, so the edges have settled on the jitter's average.
constexpr int taa_frames = 40;

pbr::StandardMaterial matte(float r, float g, float b) {
  pbr::StandardMaterial m = pbr::StandardMaterial::from_color({r, g, b, 1});
  m.reflectance = 0.0f;  // no specular: Lambert only
  m.perceptual_roughness = 1.0f;
  return m;
}

}  // namespace

TEST_F(DeferredLightingPictureTest, ALitCubeOnAPlaneWithTaaMatchesItsGoldenAndThePlaneIsLambertLit) {
  auto& app = make_app();
  add_deferred_plugins(app, 0.0f);
  app.add_plugins(render_toolkit::taa::TemporalAntiAliasPlugin{});
  const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();
  const float illuminance = 2.0f;
  transform::Transform sun;
  sun.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), to_light);
  pbr::DirectionalLight light;
  light.illuminance = illuminance;
  app.world().spawn(light, sun);
  app_framework_testing::spawn_mesh(app, mesh::plane({2.0f, 2.0f}), matte(0.8f, 0.8f, 0.8f));
  app_framework_testing::spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), matte(0.8f, 0.3f, 0.2f), {0.0f, 0.5f, 0.0f});
  const auto camera = app_framework_testing::spawn_camera_3d(app, {3.0f, 3.0f, 4.0f}, Eigen::Vector3f::Zero());
  app.world().get_mut<render::Camera>(camera.entity).value()->hdr = true;
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, render::NormalPrepass{});
  app.world().insert(camera.entity, render::DeferredPrepass{});
  app.world().insert(camera.entity, render_toolkit::taa::TemporalAntiAliasing{});
  ASSERT_TRUE(update_until_lit(app, camera.entity));
  ecs::World& render = render::render_app(app).world();
  const ecs::Entity view = render_view(app, camera.entity);
  // Both of the view's TAA variants (a reset frame's and the others'): a frame whose
  // variant still compiles is drawn without TAA and restarts the history.
  auto& taa = render.resource<render_toolkit::taa::TaaPipeline>();
  const auto variant = [&](bool reset) {
    return taa.pipelines.specialize(render::pipeline_cache(render), {render::TextureFormat::Rgba16Float, true, reset},
                                    [&taa](const render_toolkit::taa::TaaPipelineKey& k) { return taa.specialize(k); });
  };
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] {
    const auto* id = render.get<render_toolkit::taa::TemporalAntiAliasPipelineId>(view);
    return id && render::pipeline_cache(render).get_pipeline(variant(true)) &&
           render::pipeline_cache(render).get_pipeline(variant(false));
  }));
  // A fresh history at the same place in the jitter sequence every run, then N frames.
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return app.world().resource<app::FrameCount>().value % 8 == 0; }));
  app.world().get_mut<render_toolkit::taa::TemporalAntiAliasing>(camera.entity).value()->reset = true;
  for (int frame = 0; frame < taa_frames; ++frame) app.update();
  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // Lambert: L = albedo / π · E · (n · l) · exposure (1), with n = +Y; tonemapping none.
  const float lit = 0.8f / std::numbers::pi_v<float> * illuminance * to_light.y();
  const Eigen::Vector2i p = app_framework_testing::pixel_of(app, camera, {-1.5f, 0.0f, 1.5f});
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, p.x(), p.y()), Eigen::Vector3f::Constant(lit), 2))
      << p.transpose();
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", "deferred_cube_on_plane_taa"));
}

}  // namespace render_toolkit_test
