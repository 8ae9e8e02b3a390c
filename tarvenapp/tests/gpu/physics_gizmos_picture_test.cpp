// `TarvenApp::run` headless on lavapipe: the example humanoid with its collider, contact
// and world-axis overlays, seen by the system camera drawing into a 256 × 144 image with
// temporal anti-aliasing taken off, after 20 frames of a fixed 1/60 s clock. The picture
// matches its golden, and the pixel under the middle of the world X axis arrow is the
// arrow's pure red.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework_testing/golden.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "support/hidden_hud.hpp"
#include "support/scripted_delegate.hpp"
#include "support/sim_models.hpp"
#include "support/system_camera_shot.hpp"
#include "support/taa_off.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using af::ecs::Entity;

constexpr std::uint32_t kOverlayWidth = 256, kOverlayHeight = 144;
constexpr int kOverlayFrames = 20;
constexpr std::chrono::nanoseconds kOverlayFrame{16'666'667};
/// Frames the screenshot may take to arrive, and the scene's pipelines to be ready.
constexpr int kOverlayPatience = 600;

tarvensim_core::model::Model humanoid_drawn_into_an_image() {
  tarvensim_core::model::Model model = humanoid_model();
  auto* cameras = model.store_mut().try_get_mut<tarvensim::plugins::camera::CameraModel>();
  if (!cameras) {
    ADD_FAILURE() << "the humanoid has no camera model";
    return model;
  }
  cameras->system_camera.render_target =
      tarvensim::plugins::camera::image_render_target({kOverlayWidth, kOverlayHeight});
  // Seen from the front left and above, so that the X axis runs across the picture
  // and the contact arrows rise beside the legs.
  cameras->azimuth = 120.0f;
  cameras->elevation = -30.0f;
  return model;
}

/// The run's clock: held still until the scene's meshes and the gizmo lines are all
/// drawn, then 20 frames of 1/60 s, then still again while the 20th frame's screenshot
/// comes back. The overlays are switched on and the system camera's temporal
/// anti-aliasing taken off while the clock is held.
class OverlayPictureScript {
public:
  explicit OverlayPictureScript(std::shared_ptr<SystemCameraShot> capture) : capture_(std::move(capture)) {}

  void configure(af::app::App& app) {
    app_ = &app;
    app.world().init_resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds{0};
    app.add_systems(af::app::PostStartup, af::app::system("spawn_the_humanoid", [](af::ecs::Commands commands) {
                      commands.queue(tarvenapp::command::SpawnSceneFromModel{
                          std::nullopt, std::nullopt,
                          std::make_shared<tarvensim_core::model::Model>(humanoid_drawn_into_an_image())});
                    }));
  }

  void update(af::ecs::World& world, int frame) {
    if (frame > kOverlayPatience) return finish(world, "the picture never came");
    auto& instances = world.resource<tarvensim::TarvenSim>().instances.instances;
    if (!clocked_) {
      if (instances.empty() || !the_system_camera(world)) return;
      switch_overlays_on(world);
      if (!all_drawn()) return;
      for (auto& instance : instances) instance.frame_budget = tarvensim::Duration{3600, 0};
      world.resource<af::app::TimeUpdateStrategy>().manual_step = kOverlayFrame;
      hide_hud(world);
      clocked_ = 0;
      return;
    }
    if (++*clocked_ == kOverlayFrames) {
      world.resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds{0};
      if (auto failure = request_system_camera_shot(world, capture_)) return finish(world, *failure);
    }
    if (capture_->picture) finish(world, std::nullopt);
  }

private:
  void switch_overlays_on(af::ecs::World& world) {
    const Entity camera = *the_system_camera(world);
    take_temporal_anti_aliasing_off(world);
    // The deband dither adds up to ±0.5/255 in linear light, which near black is up to
    // 6/255 once encoded as sRGB: off, so that the red reads exactly.
    world.insert(camera, af::render::DebandDither::Disabled);
    auto& settings = world.resource<tarvenapp::gizmos::GizmosSettings>();
    settings.draw_axes = true;
    settings.draw_contacts = true;
    settings.draw_collider = true;
    // At 0.005 m per newton the feet's contact arrows rise out of the legs and stay
    // inside the picture.
    settings.contact_force_scale = 0.01f;
  }

  bool all_drawn() {
    auto& render = af::render::render_app(*app_).world();
    const auto& meshes = render.resource<af::pbr::PbrRenderStats>();
    const auto& lines = render.resource<af::gizmos::GizmoRenderStats>();
    return meshes.queued_items > 0 && meshes.skipped_items == 0 && lines.queued_groups > 0 && lines.skipped_groups == 0;
  }

  void finish(af::ecs::World& world, const std::optional<std::string>& failure) {
    end_picture_run(*app_, world, *capture_, ended_, failure);
  }

  std::shared_ptr<SystemCameraShot> capture_;
  af::app::App* app_ = nullptr;
  std::optional<int> clocked_;
  bool ended_ = false;
};

/// Where world point `p` shows in the camera's picture, in pixels from the top-left
/// corner (pixel (i, j) spans [i, i + 1] × [j, j + 1]):
///   clip = clip_from_view · view_from_world · p, x = (ndc_x + 1)/2 · W, y = (1 − ndc_y)/2 · H.
Eigen::Vector2f project(const af::ecs::World& world, Entity camera, const Eigen::Vector3f& p) {
  const Eigen::Affine3f world_from_view = world.get<af::transform::GlobalTransform>(camera)->affine;
  const Eigen::Matrix4f clip_from_view =
      world.get<af::render::Projection>(camera)->clip_from_view(kOverlayWidth, kOverlayHeight);
  const Eigen::Vector4f clip = clip_from_view * (world_from_view.inverse() * p).homogeneous();
  const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
  return {(ndc.x() + 1.0f) / 2.0f * kOverlayWidth, (1.0f - ndc.y()) / 2.0f * kOverlayHeight};
}

/// The pixel that shows the middle of the world X axis arrow, from (0, 0, 0.001) to
/// (1, 0, 0.001). A line is a quad 2 pixels wide centred on its projection, tested
/// against the depth of the scene: the ground on the quad's near half (towards the
/// bottom of the picture) lies nearer the camera than a line 1 mm above it and hides
/// it, so the pixel comes from the far half. Around the middle's projection m, with d
/// the line's unit direction on the picture and n its unit normal pointing up the
/// picture, it is the pixel whose centre c has (c − m)·n in [0.25, 0.75] and the
/// smallest |(c − m)·d|.
std::pair<int, int> x_axis_middle_pixel(const af::ecs::World& world, Entity camera) {
  const Eigen::Vector2f a = project(world, camera, {0, 0, 0.001f}), b = project(world, camera, {1, 0, 0.001f});
  const Eigen::Vector2f m = project(world, camera, {0.5f, 0, 0.001f});
  const Eigen::Vector2f d = (b - a).normalized();
  Eigen::Vector2f n(-d.y(), d.x());
  if (n.y() > 0) n = -n;
  std::pair<int, int> best{-1, -1};
  float best_along = 2.0f;
  for (int j = static_cast<int>(m.y()) - 2; j <= static_cast<int>(m.y()) + 2; ++j)
    for (int i = static_cast<int>(m.x()) - 2; i <= static_cast<int>(m.x()) + 2; ++i) {
      const Eigen::Vector2f c(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
      const float across = (c - m).dot(n), along = std::abs((c - m).dot(d));
      if (across >= 0.25f && across <= 0.75f && along < best_along) {
        best = {i, j};
        best_along = along;
      }
    }
  return best;
}

TEST(PhysicsGizmosPicture, TheHumanoidsOverlaysMatchTheirGoldenAndTheXAxisIsPureRed) {
  auto capture = std::make_shared<SystemCameraShot>();
  auto script = std::make_shared<OverlayPictureScript>(capture);
  DelegateScript delegate;
  delegate.frames = 0;  // the script ends the run
  delegate.configure = [script](af::app::App& app) { script->configure(app); };
  std::optional<std::pair<int, int>> axis_pixel;
  delegate.update = [&, script](af::ecs::World& world, int frame) {
    script->update(world, frame);
    if (capture->picture && !axis_pixel) axis_pixel = x_axis_middle_pixel(world, capture->camera);
  };
  tarvenapp::app::AppSettings settings;
  settings.headless = true;
  tarvenapp::app::TarvenApp(std::move(settings), scripted(std::move(delegate))).run();

  EXPECT_TRUE(capture->validation_errors.empty()) << capture->validation_errors.front();
  ASSERT_TRUE(capture->picture);
  ASSERT_EQ(capture->picture->width, kOverlayWidth);
  ASSERT_EQ(capture->picture->height, kOverlayHeight);
  EXPECT_TRUE(app_framework_testing::matches_golden(*capture->picture, "tarvenapp", "physics_gizmos_humanoid"));
  ASSERT_TRUE(axis_pixel);
  // Linear (1, 0, 0) is sRGB (255, 0, 0): no tonemapping, dither or anti-aliasing over the line.
  const auto [x, y] = *axis_pixel;
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*capture->picture, x, y),
                                             Eigen::Vector3f(1.0f, 0.0f, 0.0f), 2))
      << "at (" << x << ", " << y << ")";
}

}  // namespace
}  // namespace tarvenapp_test
