// `TarvenApp::run` headless with a scene whose visual settings switch screen-space GI
// and ambient occlusion on: the system camera draws into an image for 30 frames and its
// view runs the effects the scene asks for, at the SSGI scale the image's size allows.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/ssao/settings.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "render_toolkit/ssgi/frame_resources.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "support/scripted_delegate.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
namespace ssgi = render_toolkit::ssgi;
namespace ssao = render_toolkit::ssao;

constexpr int kFrames = 30;
/// Updates allowed for the scene to spawn before the 30 frames.
constexpr int kSpawnBudget = 60;
constexpr std::uint32_t kWidth = 160, kHeight = 96;
/// The fixture's requested SSGI scale.
constexpr std::uint32_t kRequestedScale = 3;

std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / name;
}

/// The fixture with the system camera drawing into a kWidth × kHeight image, SSGI as
/// the fixture has it or switched off.
tarvensim_core::model::Model fixture(bool ssgi_active) {
  auto model = tarvensim::loader::SceneLoaderFromFile{testdata("tarvenapp/ssgi_ssao_boxes.json")}.try_load();
  if (!model) tarven_utils::fault("fixture did not compile: " + model.error().message());
  auto& store = model->store_mut();
  store.try_get_mut<tarvensim::plugins::camera::CameraModel>()->system_camera.render_target =
      tarvensim::plugins::camera::image_render_target({kWidth, kHeight});
  auto& visual = store.try_get_mut<tarvensim::compiler::Visuals>()->visual;
  EXPECT_EQ(visual.ssgi.resolution_scale, kRequestedScale);
  EXPECT_TRUE(visual.ssao);
  visual.ssgi.active = ssgi_active;
  return std::move(*model);
}

/// The system camera and its render-world view after the last frame.
struct Seen {
  /// Frames drawn with the system camera: each follows an update that saw it.
  int frames_drawn = 0;
  std::vector<std::string> validation_errors;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> image_size;
  std::optional<ssgi::ScreenSpaceGlobalIllumination> camera_ssgi;
  bool camera_ssao = false;
  std::optional<ssgi::ScreenSpaceGlobalIllumination> view_ssgi;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ssgi_noisy_size;
  bool ssgi_ao_texture = false, ssgi_bind_groups = false, ssgi_lighting_inputs = false;
  bool ssao_texture = false, ssao_deferred_bind_group = false;
};

std::optional<af::ecs::Entity> system_camera(af::ecs::World& world) {
  for (const af::ecs::Entity camera :
       af::ecs::query<af::ecs::Entity, af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(world).entities())
    return camera;
  return std::nullopt;
}

void look(af::ecs::World& world, af::ecs::World& render, af::ecs::Entity camera, Seen& seen) {
  if (const auto* image = std::get_if<af::render::ImageTarget>(&world.get<af::render::Camera>(camera)->target)) {
    if (const auto* picture = world.resource<af::asset::Assets<af::image::Image>>().get(image->handle.id()))
      seen.image_size = std::pair{picture->width, picture->height};
  }
  if (const auto* settings = world.get<ssgi::ScreenSpaceGlobalIllumination>(camera)) seen.camera_ssgi = *settings;
  seen.camera_ssao = world.get<ssao::ScreenSpaceAmbientOcclusion>(camera) != nullptr;
  const auto* twin = world.get<af::render::RenderEntity>(camera);
  if (!twin) return;
  const af::ecs::Entity view = twin->id;
  if (const auto* settings = render.get<ssgi::ScreenSpaceGlobalIllumination>(view)) seen.view_ssgi = *settings;
  if (const auto* resources = render.get<ssgi::ScreenSpaceGiResources>(view)) {
    const auto& noisy = resources->ssgi_noisy_texture.texture;
    if (noisy) seen.ssgi_noisy_size = std::pair{noisy->width(), noisy->height()};
    seen.ssgi_ao_texture = resources->ssao_texture.texture != nullptr;
  }
  seen.ssgi_bind_groups = render.has<ssgi::ScreenSpaceGiBindGroups>(view);
  seen.ssgi_lighting_inputs = render.has<render_toolkit::deferred::SsgiLightingInputs>(view);
  if (const auto* resources = render.get<ssao::ScreenSpaceAmbientOcclusionResources>(view))
    seen.ssao_texture = resources->ao.texture != nullptr;
  if (const auto* groups = render.get<ssao::SsaoExtBindGroups>(view))
    seen.ssao_deferred_bind_group = groups->deferred_ssao != nullptr;
}

/// Runs the fixture headless until the system camera has drawn kFrames frames, and looks
/// at its view in the update after the last of them.
Seen run_fixture(bool ssgi_active) {
  Seen seen;
  af::ecs::World* render = nullptr;
  af::render::RenderDevice* device = nullptr;
  DelegateScript script;
  script.frames = 0;
  script.configure = [&](af::app::App& app) {
    render = &af::render::render_app(app).world();
    device = af::render::find_render_device(*render);
  };
  script.update = [&](af::ecs::World& world, int frame) {
    const auto camera = system_camera(world);
    const bool last = (camera && seen.frames_drawn == kFrames) || (!camera && frame == kSpawnBudget);
    if (camera && !last) ++seen.frames_drawn;
    if (!last) return;
    if (camera) look(world, *render, *camera, seen);
    if (device) seen.validation_errors = device->take_validation_errors();
    world.resource<af::ecs::Messages<af::app::AppExit>>().write(af::app::AppExit::success());
  };
  tarvenapp::app::AppSettings settings;
  settings.headless = true;
  settings.setup_scene.scene = tarvenapp::app::Model{fixture(ssgi_active)};
  tarvenapp::app::TarvenApp(std::move(settings), scripted(std::move(script))).run();
  EXPECT_NE(device, nullptr);
  return seen;
}

// With both switched on, SSGI's own ambient occlusion serves the view and the separate
// AO pass stays off; with SSGI off the AO pass runs. Headless there is no window, so the
// scene load lowers nothing and the requested 3 is snapped to 4, which is also what the
// downgrade rule gives for 160 × 96 pixels; the view's SSGI textures take the image's size.
TEST(ScreenSpaceEffectsRun, TheSystemCameraRunsTheScenesEffectsForThirtyFramesWithoutValidationMessages) {
  const std::uint32_t scale = render_toolkit::ssgi::effective_resolution_scale(kWidth * kHeight, kRequestedScale);
  ASSERT_EQ(scale, 4u);
  for (const bool ssgi_active : {true, false}) {
    SCOPED_TRACE(ssgi_active ? "SSGI and SSAO" : "SSAO alone");
    const Seen seen = run_fixture(ssgi_active);
    ASSERT_EQ(seen.frames_drawn, kFrames) << "the scene never spawned its system camera";
    EXPECT_TRUE(seen.validation_errors.empty()) << seen.validation_errors.front();
    EXPECT_EQ(seen.image_size, (std::pair{kWidth, kHeight}));
    EXPECT_EQ(seen.camera_ssao, !ssgi_active);
    EXPECT_EQ(seen.ssao_texture, !ssgi_active);
    EXPECT_EQ(seen.ssao_deferred_bind_group, !ssgi_active);
    EXPECT_EQ(seen.camera_ssgi.has_value(), ssgi_active);
    EXPECT_EQ(seen.ssgi_bind_groups, ssgi_active);
    EXPECT_EQ(seen.ssgi_lighting_inputs, ssgi_active);
    EXPECT_EQ(seen.ssgi_ao_texture, ssgi_active);
    if (!ssgi_active) continue;
    EXPECT_EQ(seen.camera_ssgi->resolution_scale, scale);
    ASSERT_TRUE(seen.view_ssgi);
    EXPECT_EQ(seen.view_ssgi->resolution_scale, scale);
    EXPECT_EQ(seen.view_ssgi->target[0], static_cast<float>(kWidth));
    EXPECT_EQ(seen.view_ssgi->target[1], static_cast<float>(kHeight));
    EXPECT_EQ(seen.ssgi_noisy_size, (std::pair{kWidth / scale, kHeight / scale}));
  }
}

}  // namespace
}  // namespace tarvenapp_test
