// Gaussian splats drawn on lavapipe: the falloff of one splat, the order independence of
// the back-to-front sort, the warm-up flag and render layers.

#include <cmath>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

using namespace app_framework;
using gsplat::Gaussian;

class GsplatRenderTest : public GpuTest {
protected:
  app::App& make_splat_app() {
    app::App& app = make_app();
    add_pbr_plugins(app);
    if (!app.is_plugin_added<asset::AssetPlugin>()) app.add_plugins(asset::AssetPlugin{});
    app.add_plugins(gsplat::GaussianSplatPlugin{});
    return app;
  }
  /// A 64×64 splat camera at (0, 0, 3) looking at the origin, vertical field 45°.
  PbrCamera spawn_splat_camera(app::App& app) {
    const auto target = add_target_image(app, 64, 64);
    render::Camera camera;
    camera.target = render::ImageTarget{target, 1.0f};
    camera.clear_color = render::LinearRgba{0, 0, 0, 1};
    const ecs::Entity entity = app.world().spawn(
        camera, render::Camera3d{}, looking_at({0, 0, 3}, Eigen::Vector3f::Zero()),
        render::Projection{render::PerspectiveProjection{0.7853982f, 0.1f, 100.0f}}, render::Tonemapping::None,
        render::DebandDither::Disabled, render::Exposure::from_multiplier(1.0f), gsplat::GaussianCamera{});
    return {entity, target};
  }
  ecs::Entity spawn_cloud(app::App& app, std::vector<Gaussian> gaussians) {
    auto handle = app.world().resource<asset::Assets<gsplat::GaussianCloud>>().add({std::move(gaussians)});
    return app.world().spawn(gsplat::GaussianCloudHandle{handle});
  }
  bool warm(app::App& app, ecs::Entity camera) { return !app.world().get<gsplat::GaussianCamera>(camera)->warmup; }
};

Gaussian splat(const Eigen::Vector3f& position, const Eigen::Vector3f& colour, float opacity, float scale) {
  Gaussian g;
  g.position = position;
  g.colour = colour;
  g.opacity = opacity;
  g.scale = Eigen::Vector3f::Constant(scale);
  return g;
}

/// The pixel σ of a splat of world σ `scale` at `distance` in a 64-pixel, 45° view:
/// focal length 32 / tan(22.5°) pixels, plus the 0.3 px² low-pass term.
float pixel_variance(float scale, float distance) {
  const float sigma = scale * 32.0f / std::tan(0.39269908f) / distance;
  return sigma * sigma + 0.3f;
}

/// α at the centre pixel (its centre half a pixel from the projected centre each way).
float centre_alpha(float opacity, float scale, float distance) {
  return opacity * std::exp(-0.5f * 0.5f / pixel_variance(scale, distance));
}

TEST_F(GsplatRenderTest, OneOpaqueSplatShowsItsColourAtTheCentreAndFallsOff) {
  app::App& app = make_splat_app();
  spawn_cloud(app, {splat(Eigen::Vector3f::Zero(), {0.8f, 0.4f, 0.2f}, 1.0f, 0.2f)});
  const PbrCamera camera = spawn_splat_camera(app);
  ASSERT_TRUE(update_until(app, [&] { return warm(app, camera.entity); }));
  const auto picture = screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // By hand: σ = 0.2·77.25/3 ≈ 5.15 px, α at the centre pixel ≈ 0.991 over black.
  const float alpha = centre_alpha(1.0f, 0.2f, 3.0f);
  EXPECT_TRUE(near_color(texel(*picture, 32, 32), alpha * Eigen::Vector3f(0.8f, 0.4f, 0.2f), 1));
  EXPECT_TRUE(near_color(texel(*picture, 32, 32), {0.8f, 0.4f, 0.2f}, 2));
  // Along the row the red channel falls: 10.5 px (about 2σ) out it is a fraction, past
  // 3.9σ nothing.
  int previous = 256;
  for (int x = 32; x < 64; ++x) {
    const int red = texel(*picture, x, 32)[0];
    EXPECT_LE(red, previous) << x;
    previous = red;
  }
  const float alpha_2sigma = std::exp(-0.5f * (10.5f * 10.5f + 0.25f) / pixel_variance(0.2f, 3.0f));
  EXPECT_TRUE(near_color(texel(*picture, 42, 32), alpha_2sigma * Eigen::Vector3f(0.8f, 0.4f, 0.2f), 1));
  EXPECT_EQ(texel(*picture, 52, 32), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(texel(*picture, 32, 12), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(GsplatRenderTest, TwoOverlappingSplatsGiveOnePictureWhateverTheirFileOrder) {
  app::App& app = make_splat_app();
  const Gaussian red = splat(Eigen::Vector3f::Zero(), {1, 0, 0}, 1.0f, 0.2f);
  const Gaussian blue = splat({0, 0, 1}, {0, 0, 1}, 0.5f, 0.15f);  // nearer the camera
  const ecs::Entity cloud = spawn_cloud(app, {red, blue});
  const PbrCamera camera = spawn_splat_camera(app);
  ASSERT_TRUE(update_until(app, [&] { return warm(app, camera.entity); }));
  const auto first = screenshot(app, camera.target);
  ASSERT_TRUE(first);

  auto swapped = app.world().resource<asset::Assets<gsplat::GaussianCloud>>().add({{blue, red}});
  app.world().get_mut<gsplat::GaussianCloudHandle>(cloud).value()->handle = swapped;
  app.world().get_mut<gsplat::GaussianCamera>(camera.entity).value()->warmup = true;
  ASSERT_TRUE(update_until(app, [&] { return warm(app, camera.entity); }));
  const auto second = screenshot(app, camera.target);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->data, second->data);

  // By hand: blue over red, c = b·α_b + r·α_r·(1 − α_b).
  const float a_blue = centre_alpha(0.5f, 0.15f, 2.0f);
  const float a_red = centre_alpha(1.0f, 0.2f, 3.0f);
  EXPECT_TRUE(near_color(texel(*first, 32, 32), {a_red * (1 - a_blue), 0.0f, a_blue}, 1));
}

TEST_F(GsplatRenderTest, AMovedCameraIsSortedAgainAndATriggerIsHonouredAndCleared) {
  app::App& app = make_splat_app();
  const Gaussian red = splat(Eigen::Vector3f::Zero(), {1, 0, 0}, 0.5f, 0.2f);
  const Gaussian blue = splat({0, 0, 0.5f}, {0, 0, 1}, 0.5f, 0.2f);
  spawn_cloud(app, {red, blue});
  const PbrCamera camera = spawn_splat_camera(app);
  app.world().insert(camera.entity, gsplat::SortTrigger{0, true});
  ASSERT_TRUE(update_until(app, [&] {
    return warm(app, camera.entity) && !app.world().get<gsplat::SortTrigger>(camera.entity)->needs_sort;
  }));
  const auto front = screenshot(app, camera.target);
  ASSERT_TRUE(front);
  // From +z blue is nearer and drawn last: blue·α_b + red·α_r·(1 − α_b) at the centre.
  const auto near_blue = texel(*front, 32, 32);
  EXPECT_GT(near_blue[2], near_blue[0]);

  // From −z the red splat is nearer; the sort must follow the camera.
  *app.world().get_mut<transform::Transform>(camera.entity).value() = looking_at({0, 0, -2.5f}, Eigen::Vector3f::Zero());
  for (int i = 0; i < 5; ++i) app.update();
  const auto back = screenshot(app, camera.target);
  ASSERT_TRUE(back);
  const auto near_red = texel(*back, 32, 32);
  EXPECT_GT(near_red[0], near_red[2]);
  // By hand, both at 2.5 and 3 from the eye: red in front of blue.
  const float a_red = centre_alpha(0.5f, 0.2f, 2.5f);
  const float a_blue = centre_alpha(0.5f, 0.2f, 3.0f);
  EXPECT_TRUE(near_color(near_red, {a_red, 0.0f, a_blue * (1 - a_red)}, 1));
}

TEST_F(GsplatRenderTest, ASplatBesideTheEyeIsNotDrawn) {
  // Just past the near plane and far off to the side its projected ellipse would cover
  // the whole view; centres well outside the view are culled.
  app::App& app = make_splat_app();
  spawn_cloud(app, {splat(Eigen::Vector3f::Zero(), {0.8f, 0.4f, 0.2f}, 1.0f, 0.2f),
                    splat({2.0f, 0.0f, 2.8f}, {0, 1, 0}, 1.0f, 0.3f)});
  const PbrCamera camera = spawn_splat_camera(app);
  ASSERT_TRUE(update_until(app, [&] { return warm(app, camera.entity); }));
  const auto picture = screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(near_color(texel(*picture, 32, 32), centre_alpha(1.0f, 0.2f, 3.0f) * Eigen::Vector3f(0.8f, 0.4f, 0.2f), 1));
  EXPECT_EQ(texel(*picture, 5, 5), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(GsplatRenderTest, GlobalOpacityAndScaleOfTheCloudSettingsApply) {
  app::App& app = make_splat_app();
  const ecs::Entity cloud = spawn_cloud(app, {splat(Eigen::Vector3f::Zero(), {0.8f, 0.4f, 0.2f}, 1.0f, 0.1f)});
  auto settings = app.world().get_mut<gsplat::CloudSettings>(cloud).value();
  settings->global_opacity = 0.5f;
  settings->global_scale = 2.0f;
  const PbrCamera camera = spawn_splat_camera(app);
  ASSERT_TRUE(update_until(app, [&] { return warm(app, camera.entity); }));
  const auto picture = screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  // Half the opacity and twice the σ: as a 0.2 splat at half strength.
  EXPECT_TRUE(near_color(texel(*picture, 32, 32), centre_alpha(0.5f, 0.2f, 3.0f) * Eigen::Vector3f(0.8f, 0.4f, 0.2f), 1));
  const float alpha_out = 0.5f * std::exp(-0.5f * (10.5f * 10.5f + 0.25f) / pixel_variance(0.2f, 3.0f));
  EXPECT_TRUE(near_color(texel(*picture, 42, 32), alpha_out * Eigen::Vector3f(0.8f, 0.4f, 0.2f), 1));
}

TEST_F(GsplatRenderTest, TheWarmUpFlagClearsOnlyForCamerasThatSeeTheCloud) {
  app::App& app = make_splat_app();
  const ecs::Entity cloud = spawn_cloud(app, {splat(Eigen::Vector3f::Zero(), {0.8f, 0.4f, 0.2f}, 1.0f, 0.2f)});
  app.world().insert(cloud, render::RenderLayers::layer(1));
  const PbrCamera camera = spawn_splat_camera(app);
  for (int i = 0; i < 30; ++i) app.update();
  EXPECT_FALSE(warm(app, camera.entity));
  const auto hidden = screenshot(app, camera.target);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(texel(*hidden, 32, 32), (std::array<int, 4>{0, 0, 0, 255}));

  app.world().insert(camera.entity, render::RenderLayers::from_layers({0, 1}));
  ASSERT_TRUE(update_until(app, [&] { return warm(app, camera.entity); }));
  const auto shown = screenshot(app, camera.target);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(near_color(texel(*shown, 32, 32), {0.8f, 0.4f, 0.2f}, 2));
}

}  // namespace app_framework_test
