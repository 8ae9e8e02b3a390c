// `TarvenApp::run` headless on lavapipe: the example humanoid in three worlds, seen by the
// system camera drawing into a 256 × 144 image, after 60 frames of a fixed 1/60 s clock.
// The picture matches its golden, and a ground pixel away from the humanoids equals the
// plane's shading under the scene's directional lights and the simple environment,
// worked out here from the lighting formulas.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "app_framework/app/app.hpp"
#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework_testing/golden.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "support/hidden_hud.hpp"
#include "support/scripted_delegate.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "support/system_camera_shot.hpp"
#include "support/taa_off.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
constexpr float pi = std::numbers::pi_v<float>;

constexpr std::uint32_t kWidth = 256, kHeight = 144;
constexpr int kClockedFrames = 60;
constexpr std::chrono::nanoseconds kFrame{16'666'667};
/// Frames the screenshot may take to arrive, and the scene's pipelines to be ready.
constexpr int kPatience = 600;

/// The humanoid with its system camera drawing into a kWidth × kHeight image.
tarvensim_core::model::Model humanoid_on_an_image() {
  tarvensim_core::model::Model model = humanoid_model();
  auto* cameras = model.store_mut().try_get_mut<tarvensim::plugins::camera::CameraModel>();
  if (!cameras) {
    ADD_FAILURE() << "the humanoid has no camera model";
    return model;
  }
  cameras->system_camera.render_target = tarvensim::plugins::camera::image_render_target({kWidth, kHeight});
  return model;
}

/// Three worlds side by side, 1.5 m apart across the camera's view.
tarvenapp::io::vsd::SceneLoadingSettings three_worlds() {
  tarvenapp::io::vsd::SceneLoadingSettings settings;
  settings.instances.assign(3, {});
  for (int i = 0; i < 3; ++i) settings.instances[i].offset = Eigen::Vector3f(1.5f * static_cast<float>(i - 1), 0, 0);
  return settings;
}

/// What the run saw: the picture, and the scene's state when it was taken.
struct Capture : SystemCameraShot {
  std::vector<std::uint32_t> steps;
};

/// The run's clock: held still until every queued item of the scene is drawn (its
/// pipelines compile on a worker), then 60 frames of 1/60 s, then still again while the
/// screenshot of the 60th frame comes back.
class PictureScript {
public:
  explicit PictureScript(std::shared_ptr<Capture> capture) : capture_(std::move(capture)) {}

  /// Holds the clock and spawns the three worlds at start-up, from a system of its own:
  /// the spawn announces itself to the delegate, which a delegate slot cannot receive.
  void configure(af::app::App& app) {
    app_ = &app;
    app.world().init_resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds{0};
    app.add_systems(af::app::PostStartup, af::app::system("spawn_three_worlds", [](af::ecs::Commands commands) {
                      commands.queue(tarvenapp::command::SpawnSceneFromModel{
                          std::nullopt, three_worlds(),
                          std::make_shared<tarvensim_core::model::Model>(humanoid_on_an_image())});
                    }));
  }

  void update(af::ecs::World& world, int frame) {
    auto& instances = world.resource<tarvensim::TarvenSim>().instances.instances;
    if (frame > kPatience) return finish(world, "the picture never came");
    if (!clocked_) {
      if (instances.empty() || !all_drawn()) return;
      // Budgets no loaded machine overruns: the steps follow from the clock alone.
      for (auto& instance : instances) instance.frame_budget = tarvensim::Duration{3600, 0};
      world.resource<af::app::TimeUpdateStrategy>().manual_step = kFrame;
      hide_hud(world);
      take_temporal_anti_aliasing_off(world);
      clocked_ = 0;
      return;
    }
    if (++*clocked_ == kClockedFrames) {
      world.resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds{0};
      if (auto failure = request_system_camera_shot(world, capture_)) return finish(world, *failure);
    }
    if (!capture_->picture) return;
    for (const auto& instance : instances) capture_->steps.push_back(steps_of(instance));
    finish(world, std::nullopt);
  }

private:
  bool all_drawn() {
    const auto& stats = af::render::render_app(*app_).world().resource<af::pbr::PbrRenderStats>();
    return stats.queued_items > 0 && stats.skipped_items == 0;
  }

  void finish(af::ecs::World& world, const std::optional<std::string>& failure) {
    end_picture_run(*app_, world, *capture_, ended_, failure);
  }

  std::shared_ptr<Capture> capture_;
  af::app::App* app_ = nullptr;
  std::optional<int> clocked_;
  bool ended_ = false;
};

// ---- the hand computation --------------------------------------------------------------

/// The shading inputs of one surface point, as the deferred lighting pass takes them.
struct Surface {
  Eigen::Vector3f base_color;
  float perceptual_roughness;
  float metallic;
  float reflectance;
  Eigen::Vector3f n;  // unit normal
  Eigen::Vector3f v;  // unit, from the point to the eye
};

/// The G-buffer keeps base colour, roughness, metallic and reflectance as 8-bit unorms.
float unorm8(float x) { return std::round(std::clamp(x, 0.0f, 1.0f) * 255.0f) / 255.0f; }

/// One directional light of illuminance E (colour included) towards l:
///   (c_diff / π + D · V · F) · (n·l) · E
/// with α = clamp(perceptual roughness, 0.089, 1)², the GGX D(h) = α² / (π ((n·h)²(α² − 1) + 1)²),
/// the height-correlated Smith V = 0.5 / (n·l √((n·v)²(1 − α²) + α²) + n·v √((n·l)²(1 − α²) + α²))
/// and Schlick's F = F0 + (f90 − F0)(1 − v·h)⁵.
Eigen::Vector3f directional(const Surface& s, const Eigen::Vector3f& l, const Eigen::Vector3f& illuminance) {
  const float NoL = std::clamp(s.n.dot(l), 0.0f, 1.0f);
  if (NoL <= 0.0f) return Eigen::Vector3f::Zero();
  const float a = std::clamp(s.perceptual_roughness, 0.089f, 1.0f);
  const float alpha = a * a, a2 = alpha * alpha;
  const Eigen::Vector3f h = (l + s.v).normalized();
  const float NoV = std::max(s.n.dot(s.v), 1e-4f);
  const float NoH = std::clamp(s.n.dot(h), 0.0f, 1.0f);
  const float VoH = std::clamp(s.v.dot(h), 0.0f, 1.0f);
  const float f = (NoH * a2 - NoH) * NoH + 1.0f;
  const float D = a2 / (pi * f * f);
  const float V = 0.5f / (NoL * std::sqrt((NoV - a2 * NoV) * NoV + a2) + NoV * std::sqrt((NoL - a2 * NoL) * NoL + a2));
  // F0 = 0.16 · reflectance² for a dielectric; f90 = saturate(50 · ⅓ · ΣF0).
  const Eigen::Vector3f f0 = Eigen::Vector3f::Constant(0.16f * s.reflectance * s.reflectance * (1 - s.metallic)) +
                             s.base_color * s.metallic;
  const float f90 = std::clamp(f0.sum() * 50.0f * 0.33f, 0.0f, 1.0f);
  const Eigen::Vector3f F = f0 + (Eigen::Vector3f::Constant(f90) - f0) * std::pow(1.0f - VoH, 5.0f);
  const Eigen::Vector3f brdf = s.base_color * (1 - s.metallic) / pi + D * V * F;
  return (brdf * NoL).cwiseProduct(illuminance);
}

/// A uniform environment of radiance L (the simple environment's colour times its
/// intensity, plus the ambient light): c_diff · L + (F0 · A + f90 · B) · L, with (A, B)
/// Karis's fit of the split-sum environment BRDF at (perceptual roughness, n·v).
Eigen::Vector3f uniform_environment(const Surface& s, const Eigen::Vector3f& radiance) {
  const float NoV = std::max(s.n.dot(s.v), 1e-4f);
  const Eigen::Vector4f r = s.perceptual_roughness * Eigen::Vector4f(-1.0f, -0.0275f, -0.572f, 0.022f) +
                            Eigen::Vector4f(1.0f, 0.0425f, 1.04f, -0.04f);
  const float a004 = std::min(r.x() * r.x(), std::exp2(-9.28f * NoV)) * r.x() + r.y();
  const float A = -1.04f * a004 + r.z(), B = 1.04f * a004 + r.w();
  const Eigen::Vector3f f0 = Eigen::Vector3f::Constant(0.16f * s.reflectance * s.reflectance * (1 - s.metallic)) +
                             s.base_color * s.metallic;
  const float f90 = std::clamp(f0.sum() * 50.0f * 0.33f, 0.0f, 1.0f);
  const Eigen::Vector3f specular = f0 * A + Eigen::Vector3f::Constant(f90 * B);
  return (s.base_color * (1 - s.metallic) + specular).cwiseProduct(radiance);
}

float srgb_encode(float linear) {
  const float c = std::clamp(linear, 0.0f, 1.0f);
  return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

/// Where the camera ray through the centre of pixel (x, y) meets the ground z = 0.
Eigen::Vector3f ground_point(const af::ecs::World& world, Entity camera, int x, int y) {
  const Eigen::Affine3f world_from_view = world.get<af::transform::GlobalTransform>(camera)->affine;
  const Eigen::Matrix4f clip_from_view = world.get<af::render::Projection>(camera)->clip_from_view(kWidth, kHeight);
  const Eigen::Vector2f ndc((2.0f * static_cast<float>(x) + 1.0f) / kWidth - 1.0f,
                            1.0f - (2.0f * static_cast<float>(y) + 1.0f) / kHeight);
  const Eigen::Vector4f on_ray = clip_from_view.inverse() * Eigen::Vector4f(ndc.x(), ndc.y(), 0.5f, 1.0f);
  const Eigen::Vector3f eye = world_from_view.translation();
  const Eigen::Vector3f direction = (world_from_view * (on_ray.head<3>() / on_ray.w()) - eye).normalized();
  return eye - direction * (eye.z() / direction.z());
}

/// The ground's value at pixel (x, y): its matte-ish plastic, linear sRGB (0.3, 0.35, 0.4)
/// (the file's rgba) with the standard material's perceptual roughness 0.5, reflectance
/// 0.5 and metallic 0, lit by every directional light on the camera's layers and by the
/// uniform environment; scaled by the exposure 1 / (2^ev100 · 1.2), not tonemapped,
/// encoded as sRGB.
Eigen::Vector3f ground_value(af::ecs::World& world, Entity camera, int x, int y) {
  const af::render::LinearRgba albedo = af::render::LinearRgba::from_srgba({0.3f, 0.35f, 0.4f, 1.0f});
  const Eigen::Vector3f p = ground_point(world, camera, x, y);
  const Eigen::Vector3f eye = world.get<af::transform::GlobalTransform>(camera)->affine.translation();
  const Surface s{.base_color = Eigen::Vector3f(unorm8(albedo.r), unorm8(albedo.g), unorm8(albedo.b)),
                  .perceptual_roughness = unorm8(0.5f),
                  .metallic = 0.0f,
                  .reflectance = unorm8(0.5f),
                  .n = Eigen::Vector3f::UnitZ(),
                  .v = (eye - p).normalized()};

  const auto* layers = world.get<af::render::RenderLayers>(camera);
  const af::render::RenderLayers seen = layers ? *layers : af::render::RenderLayers{};
  Eigen::Vector3f radiance = Eigen::Vector3f::Zero();
  for (auto [light, pose, light_layers] :
       af::ecs::query<std::tuple<af::pbr::DirectionalLight, af::transform::GlobalTransform,
                                 af::ecs::Maybe<af::render::RenderLayers>>>(world)
           .items()) {
    if (!(light_layers ? *light_layers : af::render::RenderLayers{}).intersects(seen)) continue;
    // A directional light shines along its −Z: towards it is its +Z.
    const Eigen::Vector3f l = pose.affine.linear().col(2).normalized();
    radiance += directional(s, l, Eigen::Vector3f(light.color.r, light.color.g, light.color.b) * light.illuminance);
  }
  const auto& env = world.resource<render_toolkit::simple_env::SimpleEnvConfig>();
  const auto& ambient = world.resource<af::pbr::AmbientLight>();
  const Eigen::Vector3f environment = Eigen::Vector3f(env.color.r, env.color.g, env.color.b) * env.intensity +
                                      Eigen::Vector3f(ambient.color.r, ambient.color.g, ambient.color.b) * ambient.brightness;
  radiance += uniform_environment(s, environment);

  const auto* exposure = world.get<af::render::Exposure>(camera);
  const Eigen::Vector3f exposed = radiance * (exposure ? *exposure : af::render::Exposure{}).exposure();
  return {srgb_encode(exposed.x()), srgb_encode(exposed.y()), srgb_encode(exposed.z())};
}

// ---- the test --------------------------------------------------------------------------

TEST(ThreeWorldsPicture, TheHumanoidInThreeWorldsAfter60FixedFramesMatchesItsGoldenAndTheGroundItsShading) {
  auto capture = std::make_shared<Capture>();
  auto script = std::make_shared<PictureScript>(capture);
  DelegateScript delegate;
  delegate.frames = 0;  // the script ends the run
  delegate.configure = [script](af::app::App& app) { script->configure(app); };
  // Checked here, while the world is alive: the scene's state at the picture.
  std::optional<Eigen::Vector3f> expected;
  std::array<int, 4> seen{};
  constexpr int kGroundX = 20, kGroundY = 130;
  std::optional<af::render::Tonemapping> tonemapping;
  bool environment_on = false;
  delegate.update = [&, script](af::ecs::World& world, int frame) {
    script->update(world, frame);
    if (!capture->picture || expected) return;
    expected = ground_value(world, capture->camera, kGroundX, kGroundY);
    seen = app_framework_testing::texel(*capture->picture, kGroundX, kGroundY);
    const auto* t = world.get<af::render::Tonemapping>(capture->camera);
    tonemapping = t ? *t : af::render::Tonemapping::None;
    environment_on = world.resource<render_toolkit::simple_env::SimpleEnvConfig>().enabled &&
                     world.has<render_toolkit::simple_env::SimpleEnvLight>(capture->camera);
  };
  const auto calls = delegate.calls;
  tarvenapp::app::AppSettings settings;
  settings.headless = true;
  tarvenapp::app::TarvenApp(std::move(settings), scripted(std::move(delegate))).run();

  EXPECT_TRUE(capture->validation_errors.empty()) << capture->validation_errors.front();
  EXPECT_EQ(std::ranges::count(*calls, "spawned"), 1);
  ASSERT_TRUE(capture->picture);
  // 60 frames of 16 666 667 ns are 200 whole steps of 5 ms in every world.
  EXPECT_EQ(capture->steps, (std::vector<std::uint32_t>{200, 200, 200}));
  ASSERT_EQ(capture->picture->width, kWidth);
  ASSERT_EQ(capture->picture->height, kHeight);
  EXPECT_TRUE(app_framework_testing::matches_golden(*capture->picture, "tarvenapp", "three_worlds_humanoid"));

  EXPECT_TRUE(environment_on) << "the humanoid has no environment map: the simple one lights it";
  EXPECT_EQ(tonemapping, af::render::Tonemapping::None);
  ASSERT_TRUE(expected);
  EXPECT_TRUE(app_framework_testing::near_color(seen, *expected, 2)) << "at (" << kGroundX << ", " << kGroundY << ")";
}

}  // namespace
}  // namespace tarvenapp_test
