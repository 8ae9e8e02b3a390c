#include <cmath>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "point_render/gpu.hpp"
#include "point_render/plugin.hpp"
#include "app_framework_testing/render_app.hpp"

namespace point_render_test {

using namespace app_framework;
using namespace point_render;

class PointCloudTest : public app_framework_testing::GpuTest {};

namespace {

constexpr int side = 64;

struct Scene {
  app::App& app;
  ecs::Entity camera;
  asset::Handle<image::Image> target;
  ecs::Entity cloud;
};

/// A 64×64 camera at (0, 0, 5) looking down −Z (45°, RGBA8 unorm, black, tonemapping
/// none) and one cloud of `points` at the origin.
Scene make_scene(app::App& app, std::vector<PointCloudPoint> points) {
  app.add_plugins(transform::TransformPlugin{});
  app.add_plugins(pbr::PbrPlugin{});
  app.add_plugins(PointCloudRenderPlugin{});
  app.world().resource<pbr::AmbientLight>().brightness = 0.0f;
  const auto target = app_framework_testing::add_target_image(app, side, side);
  render::Camera camera;
  camera.target = render::ImageTarget{target, 1.0f};
  camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  const ecs::Entity camera_entity = app.world().spawn(
      camera, render::Camera3d{}, transform::Transform::from_xyz(0, 0, 5),
      render::Projection{render::PerspectiveProjection{0.7853982f, 0.1f, 100.0f}}, render::Tonemapping::None,
      render::DebandDither::Disabled, render::Exposure::from_multiplier(1.0f));
  const auto quad = app.world().resource<asset::Assets<mesh::Mesh>>().add(point_cloud_quad_mesh());
  const ecs::Entity cloud =
      app.world().spawn(mesh::Mesh3d{quad}, PointCloud{std::move(points), 1}, transform::Transform::from_xyz(0, 0, 0));
  return {app, camera_entity, target, cloud};
}

PointCloudPoint point(const Eigen::Vector3f& p, float size, const Eigen::Vector4f& color) {
  return {{p.x(), p.y(), p.z(), size}, {color.x(), color.y(), color.z(), color.w()}};
}

ecs::World& render_world(app::App& app) { return render::render_app(app).world(); }

const GpuPointCloud* gpu_cloud(const Scene& scene) {
  return render_world(scene.app).get<GpuPointCloud>(scene.app.world().get<render::RenderEntity>(scene.cloud)->id);
}

/// Updates until the camera's transparent phase holds the cloud with a ready pipeline and
/// its buffers exist, then once more, and takes the picture.
std::optional<image::Image> render_points(const Scene& scene) {
  ecs::World& render = render_world(scene.app);
  scene.app.update();  // the camera's render twin
  const ecs::Entity view = scene.app.world().get<render::RenderEntity>(scene.camera)->id;
  const auto ready = [&] {
    const auto* phase = render.get<render::SortedRenderPhase<render::Transparent3d>>(view);
    if (!phase || phase->item_count() == 0 || !gpu_cloud(scene)) return false;
    for (const auto& item : phase->items())
      if (render::pipeline_cache(render).status(item.pipeline) != render::PipelineStatus::Ready) return false;
    return true;
  };
  if (!app_framework_testing::update_until(scene.app, ready)) return std::nullopt;
  scene.app.update();
  return app_framework_testing::screenshot(scene.app, scene.target);
}

std::array<int, 4> texel(const image::Image& image, int x, int y) {
  const auto* t = reinterpret_cast<const unsigned char*>(image.data.data()) + 4 * (y * side + x);
  return {t[0], t[1], t[2], t[3]};
}

/// The pixel whose corner (x, y) world point `p` projects to, for the scene's camera.
Eigen::Vector2f projected(const Eigen::Vector3f& p) {
  const float f = 1.0f / std::tan(0.7853982f / 2);
  const float distance = 5.0f - p.z();
  return {(p.x() * f / distance * 0.5f + 0.5f) * side, (0.5f - p.y() * f / distance * 0.5f) * side};
}

}  // namespace

TEST_F(PointCloudTest, ASizeTenPointIsADiscOfTenPixelsAcrossBrighterAtItsCentreAndFadedAtItsRim) {
  auto& app = make_app();
  const Scene scene = make_scene(app, {point({0, 0, 0}, 10, {0.5f, 0.5f, 0.5f, 1})});
  const auto picture = render_points(scene);
  ASSERT_TRUE(picture);
  // The sprite spans pixels 27 … 36 both ways around the centre corner (32, 32).
  int covered = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (texel(*picture, x, y)[0] > 0) {
        ++covered;
        EXPECT_TRUE(x >= 27 && x <= 36 && y >= 27 && y <= 36) << x << ", " << y;
      }
  EXPECT_LT(covered, 100) << "a disc, not the square";
  EXPECT_EQ(texel(*picture, 27, 27)[0], 0) << "the square's corner is outside the disc";
  // Nearest the centre r² = 0.02: 0.5 · (0.82 + 0.28 · (1 − smoothstep(0, 0.22, 0.02))) = 0.5467,
  // about the centre's 1.10 × 0.5.
  for (const auto& [x, y] : {std::pair{31, 31}, {32, 32}, {31, 32}, {32, 31}})
    EXPECT_NEAR(texel(*picture, x, y)[0], 0.55 * 255, 2.0) << x << ", " << y;
  // At (27, 30) r² = 0.9: colour 0.5 · 0.82, alpha 1 − smoothstep(0.82, 1, 0.9) = 0.583, over black 0.239.
  EXPECT_NEAR(texel(*picture, 27, 30)[0], 0.239 * 255, 2.0);
  EXPECT_EQ(texel(*picture, 27, 30)[1], texel(*picture, 27, 30)[0]);
}

TEST_F(PointCloudTest, APointCoversTheSameTenPixelsFarAway) {
  auto& app = make_app();
  const Scene scene = make_scene(app, {point({0, 0, -40}, 10, {1, 1, 1, 1})});
  const auto picture = render_points(scene);
  ASSERT_TRUE(picture);
  int columns_lit = 0;
  for (int x = 0; x < side; ++x) columns_lit += texel(*picture, x, 31)[0] > 0 || texel(*picture, x, 32)[0] > 0;
  EXPECT_EQ(columns_lit, 10);
}

TEST_F(PointCloudTest, FourPointsMatchTheirGolden) {
  auto& app = make_app();
  const Scene scene = make_scene(app, {point({-1, 1, 0}, 12, {0.8f, 0, 0, 1}), point({1, 1, 0}, 8, {0, 1, 0, 1}),
                                       point({-1, -1, -2}, 16, {0, 0, 1, 1}), point({1, -1, 1}, 10, {1, 1, 0, 0.5f})});
  const auto picture = render_points(scene);
  ASSERT_TRUE(picture);
  const Eigen::Vector2f red = projected({-1, 1, 0});
  // The red point's centre is 0.05 px from its pixel's: 1.10 × 0.8 there.
  EXPECT_NEAR(texel(*picture, static_cast<int>(red.x()), static_cast<int>(red.y()))[0], 0.88 * 255, 2.0);
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "point-render", "four_points"));
}

TEST_F(PointCloudTest, GrowingPastTheCapacityRebuildsTheBuffersAndShrinkingDrawsFewerPoints) {
  auto& app = make_app();
  // A row of 100 points along y = 0 (overlapping into a line); the 101st up and to the right.
  std::vector<PointCloudPoint> points;
  for (int i = 0; i < 100; ++i) points.push_back(point({-1.6f + 0.03f * i, 0, 0}, 2, {1, 1, 1, 1}));
  const Scene scene = make_scene(app, points);
  ASSERT_TRUE(render_points(scene));
  const GpuPointCloud before = *gpu_cloud(scene);
  EXPECT_EQ(before.capacity, 100u);
  EXPECT_EQ(before.point_count, 100u);

  auto cloud = [&] { return app.world().get_mut<PointCloud>(scene.cloud).value(); };
  cloud()->points.push_back(point({1.5f, 1.5f, 0}, 4, {1, 1, 1, 1}));
  cloud()->revision = 2;
  app.update();
  const GpuPointCloud grown = *gpu_cloud(scene);
  EXPECT_NE(grown.points_buffer, before.points_buffer);
  EXPECT_NE(grown.bind_group, before.bind_group);
  EXPECT_EQ(grown.capacity, 101u);
  EXPECT_EQ(grown.point_count, 101u);

  cloud()->points.resize(50);
  cloud()->revision = 3;
  const auto picture = render_points(scene);
  ASSERT_TRUE(picture);
  const GpuPointCloud shrunk = *gpu_cloud(scene);
  EXPECT_EQ(shrunk.points_buffer, grown.points_buffer) << "kept while the points fit";
  EXPECT_EQ(shrunk.capacity, 101u);
  EXPECT_EQ(shrunk.point_count, 50u);
  const Eigen::Vector2f last_drawn = projected({-1.6f + 0.03f * 49, 0, 0}), first_gone = projected({1.5f, 1.5f, 0});
  EXPECT_GT(texel(*picture, static_cast<int>(last_drawn.x()), 31)[0], 0);
  EXPECT_EQ(texel(*picture, static_cast<int>(first_gone.x()), static_cast<int>(first_gone.y()))[0], 0);
}

TEST_F(PointCloudTest, AnUnchangedRevisionKeepsTheUploadedPoints) {
  auto& app = make_app();
  const Scene scene = make_scene(app, {point({0, 0, 0}, 10, {0, 1, 0, 1})});
  ASSERT_TRUE(render_points(scene));
  auto cloud = app.world().get_mut<PointCloud>(scene.cloud).value();
  cloud->points = {point({0, 0, 0}, 10, {1, 0, 0, 1}), point({1, 1, 0}, 10, {1, 0, 0, 1})};
  const auto picture = render_points(scene);
  ASSERT_TRUE(picture);
  EXPECT_EQ(gpu_cloud(scene)->point_count, 1u);
  EXPECT_EQ(texel(*picture, 32, 32)[0], 0) << "still the green point";
  EXPECT_EQ(texel(*picture, 32, 32)[1], 255) << "1.10 × 1, saturated";
}

}  // namespace point_render_test
