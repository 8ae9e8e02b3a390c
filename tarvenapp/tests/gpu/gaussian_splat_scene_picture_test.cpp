// A scene file with a splat of the tiny three-Gaussian cloud in testdata, loaded and
// spawned as the application does and drawn on lavapipe by a camera on its world's
// scene-camera layers: the picture matches its golden, and the centre pixel is the
// centre Gaussian's colour through its falloff, with the splat's opacity and scale.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/app/time.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/gsplat/cloud_settings.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarvenapp/gsrender/gaussian_splat_render_plugin.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"
#include "tarvenapp/io/vsd/vsd_loader_plugin.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarvenapp::gsrender {
namespace splat_picture_test {

namespace af = app_framework;
using af::ecs::Entity;

using GaussianSplatScenePicture = app_framework_testing::GpuTest;

std::filesystem::path fixtures() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::absolute(std::filesystem::path(root ? root : "../testdata") / "tarvenapp");
}

/// The renderer and the splat plug-in, the scene loader over the fixtures' folder and the
/// stores and resources spawning needs.
void add_scene_plugins(af::app::App& app) {
  af::asset::AssetPlugin assets;
  assets.file_path = fixtures();
  app.add_plugins(assets).add_plugins(af::image::ImagePlugin{});
  app_framework_testing::add_pbr_plugins(app);
  app.add_plugins(GaussianSplatRenderPlugin{});
  app.add_plugins(af::app::TimePlugin{});
  app.add_plugins(tarvenapp::io::vsd::VsdLoaderPlugin{});
  tarvenapp_testing::add_spawn_resources(app);
}

/// Frames a millisecond apart (the loads run on the I/O pool) until `done`; false after
/// 5,000.
bool frames_until(af::app::App& app, const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    app.update();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(GaussianSplatScenePicture, TheTinyCloudSpawnedThroughItsSceneMatchesItsGolden) {
  auto& app = make_app();
  add_scene_plugins(app);
  {
    af::ecs::CommandQueue queue;
    af::ecs::Commands(app.world(), queue).queue(tarvenapp::io::vsd::SpawnSceneFromFile{"splat_scene.json", {}});
    queue.apply(app.world());
  }
  std::optional<Entity> splat;
  ASSERT_TRUE(frames_until(app, [&] {
    for (const auto& visuals : af::ecs::query<tarvenapp::scene::SceneVisualization>(app.world()).items())
      if (std::get<0>(visuals).splats.size() == 1) splat = std::get<0>(visuals).splats[0];
    if (!splat) return false;
    const auto* handle = app.world().get<af::gsplat::GaussianCloudHandle>(*splat);
    return handle && app.world().resource<af::asset::Assets<af::gsplat::GaussianCloud>>().get(handle->handle.id());
  })) << "the scene and its cloud never arrived";
  ASSERT_EQ(app.world().get<af::gsplat::CloudSettings>(*splat)->global_opacity, 0.8f);

  // A scene camera's layers of world 0 of 1, looking down the scene's −Z at the splat.
  const auto camera = app_framework_testing::spawn_camera_3d(app, {0, 0, 3}, {0, 0, 0});
  const std::array<std::size_t, 3> base_layers{0, 1, 2};
  app.world().insert(camera.entity,
                     render_toolkit::render_layers_utils::calculate_scence_camera_render_layers(base_layers, 0, 1, 8));
  app.world().insert(camera.entity, af::gsplat::GaussianCamera{});
  ASSERT_TRUE(app_framework_testing::update_until(
      app, [&] { return !app.world().get<af::gsplat::GaussianCamera>(camera.entity)->warmup; }));
  const auto picture = app_framework_testing::screenshot(app, camera.target);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "tarvenapp", "gaussian_splat_scene"));

  // The centre Gaussian at the origin, 3 in front of the eye: colour (0.8, 0.4, 0.2), its
  // opacity 0.9 times the splat's 0.8, its σ 0.15 times the splat scale 1.25. In the
  // 128-pixel, 45° view the focal length is 64 / tan 22.5° pixels, so
  //   σ_px = 0.1875 · 64 / tan 22.5° / 3 ≈ 9.66, variance σ_px² + 0.3 (the low-pass term),
  // and pixel (64, 64)'s centre is half a pixel off the projected centre both ways:
  //   α = 0.72 · exp(−½ · 0.5 / variance) ≈ 0.718, over black α · colour ≈ (146, 73, 37).
  // The other two Gaussians lie more than five of their σ away.
  const float sigma_px = 0.15f * 1.25f * 64.0f / std::tan(0.39269908f) / 3.0f;
  const float alpha = 0.9f * 0.8f * std::exp(-0.5f * 0.5f / (sigma_px * sigma_px + 0.3f));
  const Eigen::Vector3f expected = alpha * Eigen::Vector3f(0.8f, 0.4f, 0.2f);
  EXPECT_NEAR(expected.x() * 255, 146.4f, 0.5f);
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, 64, 64), expected, 2));
}

}  // namespace splat_picture_test
}  // namespace tarvenapp::gsrender
