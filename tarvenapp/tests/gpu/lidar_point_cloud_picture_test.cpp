// Lidar clouds on lavapipe through the lidar plug-in and the point renderer: the fixture's
// scan of its crate and floor, coloured by distance, against its golden; and one point
// at distance 0 delivered from outside, whose centre pixel is the ramp's first stop
// through the point shader's sprite factors.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "app_framework/app/time.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/transform/visibility.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "point_render/gpu.hpp"
#include "point_render/plugin.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_plugin.hpp"
#include "tarvenapp/update/multibody_simulate_plugin.hpp"

namespace tarvenapp::lidar_point_cloud {

using tarvensim::lidar::LidarCloud;
using tarvensim::lidar::LidarPoint;
namespace lidar_picture_test {

namespace af = app_framework;
using af::ecs::Entity;

using LidarPicture = app_framework_testing::GpuTest;

std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / name;
}

/// The scene's +Z up as the framework's +Y up: (x, y, z) ↦ (x, z, −y).
const Eigen::Quaternionf z_up(Eigen::AngleAxisf(-std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));

/// The point renderer, the simulation frame with a still clock, the lidar plug-in and
/// one world whose root turns the scene's +Z up, listed in `RenderWorld`.
Entity add_lidar_world(af::app::App& app, tarvensim::TarvenSim sim) {
  app.add_plugins(af::transform::TransformPlugin{});
  app.add_plugins(af::pbr::PbrPlugin{});
  app.world().resource<af::pbr::AmbientLight>().brightness = 0.0f;
  app.add_plugins(point_render::PointCloudRenderPlugin{});
  app.add_plugins(af::app::TimePlugin{});
  app.world().resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds{0};
  app.add_plugins(tarvenapp::update::MultibodySimulatePlugin{});
  app.insert_resource(std::move(sim));
  app.init_resource<tarvenapp::render::RenderWorld>();
  app.add_plugins(LidarPointCloudPlugin{});
  af::transform::Transform up;
  up.rotation = z_up;
  tarvenapp::scene::SceneVisualization visuals;
  visuals.root = app.world().spawn(up, af::transform::Visibility{});
  app.world().resource<tarvenapp::render::RenderWorld>().scenes.push_back(app.world().spawn(visuals));
  return visuals.root;
}

/// Updates until the camera's transparent phase holds a cloud with a ready pipeline and
/// every cloud has its buffers, then once more, and takes the picture.
std::optional<af::image::Image> render_clouds(af::app::App& app, const app_framework_testing::PbrCamera& camera) {
  af::ecs::World& render = af::render::render_app(app).world();
  app.update();  // the camera's and the clouds' render twins
  const Entity view = app.world().get<af::render::RenderEntity>(camera.entity)->id;
  const auto ready = [&] {
    const auto* phase = render.get<af::render::SortedRenderPhase<af::render::Transparent3d>>(view);
    if (!phase || phase->item_count() == 0) return false;
    for (const auto& item : phase->items())
      if (af::render::pipeline_cache(render).status(item.pipeline) != af::render::PipelineStatus::Ready) return false;
    for (const Entity cloud : af::ecs::query<Entity, af::ecs::With<LidarCloudKey>>(app.world()).entities())
      if (!render.get<point_render::GpuPointCloud>(app.world().get<af::render::RenderEntity>(cloud)->id)) return false;
    return true;
  };
  if (!app_framework_testing::update_until(app, ready)) return std::nullopt;
  app.update();
  return app_framework_testing::screenshot(app, camera.target);
}

/// Where world point `p` projects in the camera's 128 × 128 picture, in pixels from the
/// top-left corner.
Eigen::Vector2f projected(af::app::App& app, const app_framework_testing::PbrCamera& camera, const Eigen::Vector3f& p) {
  const Eigen::Affine3f world_from_view = app.world().get<af::transform::GlobalTransform>(camera.entity)->affine;
  const Eigen::Matrix4f clip_from_view = app.world().get<af::render::Projection>(camera.entity)->clip_from_view(128, 128);
  const Eigen::Vector4f clip = clip_from_view * (world_from_view.inverse() * p).homogeneous();
  const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
  return {(ndc.x() * 0.5f + 0.5f) * 128, (0.5f - ndc.y() * 0.5f) * 128};
}

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

/// The point shader over the black clear colour at pixel (x, y) of a sprite `size`
/// pixels wide centred at `centre`: r² = |(pixel centre − centre) / (size / 2)|²,
/// rgb · (0.82 + 0.28 · (1 − smoothstep(0, 0.22, r²))) · (1 − smoothstep(0.82, 1, r²)),
/// clamped to 1 by the RGBA8 target.
Eigen::Vector3f sprite_value(const Eigen::Vector3f& rgb, const Eigen::Vector2f& centre, float size, int x, int y) {
  const Eigen::Vector2f sprite = (Eigen::Vector2f(x + 0.5f, y + 0.5f) - centre) / (size / 2);
  const float r2 = sprite.squaredNorm();
  const float core = 1.0f - smoothstep(0.0f, 0.22f, r2);
  const float alpha = 1.0f - smoothstep(0.82f, 1.0f, r2);
  return (rgb * (0.82f + 0.28f * core) * alpha).cwiseMin(1.0f);
}

TEST_F(LidarPicture, TheFixtureScanOfItsCrateAndFloorMatchesItsGolden) {
  auto& app = make_app();
  tarvensim::TarvenSim sim = tarvenapp_test::sim_of(
      tarvenapp_test::take(tarvensim::loader::SceneLoaderFromFile{testdata("tarvenapp/lidar_scan.json")}.try_load()));
  ASSERT_TRUE(sim.step());
  add_lidar_world(app, std::move(sim));
  const auto camera = app_framework_testing::spawn_camera_3d(app, z_up * Eigen::Vector3f(0, -7.5f, 9.0f),
                                                          z_up * Eigen::Vector3f(0, -0.3f, 0));
  const auto picture = render_clouds(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "tarvenapp", "lidar_scan_points"));

  // A crate point nearest the crate's centre, 4.5° off the vertical: distance d = 2 / cos 4.5°
  // of the ramp's 5 (the cut-off, below the model's colour distance 6), s = 3d / 5 ≈ 1.204,
  // that far past stop 1 (0, 1, 0.85) towards stop 2 (1, 0.95, 0); a sprite 4 pixels wide.
  const auto& points = app.world().resource<RenderLidarPoints>().clouds.at(0).points;
  const auto nearest = std::ranges::min_element(points, {}, [](const LidarPoint& p) {
    return p.hit ? (p.position - Eigen::Vector3f(0, 0, 1)).norm() : 1e9f;
  });
  ASSERT_NEAR(nearest->distance, 2.0f / std::cos(50.0f / 11 * std::numbers::pi_v<float> / 180), 1e-3f);
  const float s = 3 * nearest->distance / 5;
  const Eigen::Vector3f ramp = Eigen::Vector3f(0, 1, 0.85f) + (s - 1) * Eigen::Vector3f(1, -0.05f, -0.85f);
  const Eigen::Vector2f centre = projected(app, camera, z_up * nearest->position);
  const int x = static_cast<int>(std::floor(centre.x())), y = static_cast<int>(std::floor(centre.y()));
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, x, y),
                                             sprite_value(ramp, centre, 4.0f, x, y), 2))
      << x << ", " << y;
}

TEST_F(LidarPicture, TheCentreOfALonePointAtDistanceZeroIsTheRampsFirstStopThroughTheSpriteFactors) {
  auto& app = make_app();
  add_lidar_world(app, tarvensim::TarvenSim{});
  LidarCloud cloud;
  cloud.points = {{Eigen::Vector3f::Zero(), 0.0f, true}};
  cloud.max_distance = 10.0f;
  app.world().resource<RenderLidarPoints>().set(0, {10.0f, std::nullopt}, {cloud});
  const auto camera = app_framework_testing::spawn_camera_3d(app, {0, 0, 5}, {0, 0, 0});
  const auto picture = render_clouds(app, camera);
  ASSERT_TRUE(picture);
  // The point projects onto the corner (64, 64); pixel (64, 64)'s centre is half a pixel
  // off both ways, r² = 2 · (0.5 / 5)² = 0.02: the core factor
  // 0.82 + 0.28 · (1 − smoothstep(0, 0.22, 0.02)) = 1.0935 on (0, 0.25, 1), alpha 1:
  // (0, 0.2734, 1.0935 → 1) · 255 = (0, 69.7, 255).
  const float core = 0.82f + 0.28f * (1.0f - smoothstep(0.0f, 0.22f, 0.02f));
  const Eigen::Vector3f expected = (Eigen::Vector3f(0.0f, 0.25f, 1.0f) * core).cwiseMin(1.0f);
  EXPECT_NEAR(expected.y() * 255, 69.7f, 0.1f);
  for (const auto& [x, y] : {std::pair{64, 64}, {63, 63}, {63, 64}, {64, 63}})
    EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, x, y), expected, 2)) << x << ", " << y;
}

}  // namespace lidar_picture_test
}  // namespace tarvenapp::lidar_point_cloud
