#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;

using namespace app_framework;
using gizmos::DefaultGizmoConfigGroup;
using gizmos::GizmoBuffer;
using Eigen::Vector3f;

class GizmosTest : public GpuTest {};

namespace {

constexpr gizmos::LinearRgba red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/// An app with the PBR renderer and the gizmo plug-in whose Update draws `draw` into the
/// default group's buffer every frame while `drawing` is set.
struct GizmoScene {
  app::App& app;
  PbrCamera camera;
  bool drawing = true;
  std::function<void(GizmoBuffer&)> draw;

  GizmoScene(app::App& app_, std::function<void(GizmoBuffer&)> draw_, const Vector3f& eye = {0, 0, 4})
      : app(app_), draw(std::move(draw_)) {
    add_pbr_plugins(app);
    app.add_plugins(gizmos::GizmoPlugin{});
    camera = spawn_camera_3d(app, eye, Vector3f::Zero());
    app.add_systems(app::Update,
                    app::system("draw_gizmos", [this](app::ResMut<gizmos::Gizmos<DefaultGizmoConfigGroup>> gizmos) {
                      if (drawing) draw(*gizmos);
                    }));
  }
  gizmos::GizmoConfig& config() {
    return app.world().resource<gizmos::GizmoConfigStore>().config<DefaultGizmoConfigGroup>();
  }
  /// Updates until a frame drew every queued gizmo group (at least one), then the picture.
  std::optional<image::Image> render() {
    const auto& stats = render::render_app(app).world().resource<gizmos::GizmoRenderStats>();
    if (!update_until(app, [&] { return stats.queued_groups > 0 && stats.skipped_groups == 0; })) return std::nullopt;
    return screenshot(app, camera.target);
  }
  Eigen::Vector2i pixel(const Vector3f& p) { return pixel_of(app, camera, p); }
  std::array<int, 4> at(const image::Image& picture, const Vector3f& p) {
    const Eigen::Vector2i q = pixel(p);
    return texel(picture, q.x(), q.y());
  }
};

const std::array<int, 4> black{0, 0, 0, 255};

bool all_black(const image::Image& picture) {
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (texel(picture, x, y) != black) return false;
  return true;
}

Eigen::Isometry3f at_point(const Vector3f& p, const Eigen::Quaternionf& q = Eigen::Quaternionf::Identity()) {
  Eigen::Isometry3f iso = Eigen::Isometry3f::Identity();
  iso.translate(p);
  iso.rotate(q);
  return iso;
}

void draw_every_shape(GizmoBuffer& g) {
  const Eigen::Quaternionf tilt(Eigen::AngleAxisf(0.6f, Vector3f(1, 1, 0).normalized()));
  g.line({-1.8f, 1.6f, 0}, {1.8f, 1.6f, 0}, white);
  g.linestrip(std::vector<Vector3f>{{-1.8f, 1.2f, 0}, {-1.2f, 1.4f, 0}, {-0.6f, 1.2f, 0}, {0.0f, 1.4f, 0}}, green);
  g.arrow({0.4f, 1.2f, 0}, {1.6f, 1.2f, 0}, red, 0.3f);
  g.sphere(at_point({-1.2f, 0.4f, 0}), 0.4f, blue);
  g.cuboid({0.3f, 0.3f, 0.3f}, at_point({0.0f, 0.4f, 0}, tilt), red);
  g.capsule(0.2f, 0.25f, at_point({1.2f, 0.4f, 0}, tilt), green);
  g.cylinder(0.3f, 0.3f, at_point({-1.2f, -0.8f, 0}, tilt), white);
  g.ellipse(at_point({0.0f, -0.8f, 0}, tilt), {0.45f, 0.25f}, blue);
  g.grid(at_point({1.2f, -0.8f, 0}, tilt), {3, 3}, {0.2f, 0.2f}, red, true);
}

}  // namespace

TEST_F(GizmosTest, EveryShapeAtLineWidthsOneAndFiveMatchesItsGolden) {
  for (const float width : {1.0f, 5.0f}) {
    auto& app = make_app();
    GizmoScene scene(app, draw_every_shape, {0, 0, 5});
    scene.config().line_width = width;
    const auto picture = scene.render();
    ASSERT_TRUE(picture) << width;
    // Opaque white over black is white; the top line is horizontal, so at width 5 the
    // pixels two rows above and below its own are covered too, at width 1 they are not.
    const Eigen::Vector2i on = scene.pixel({0.3f, 1.6f, 0});
    EXPECT_EQ(texel(*picture, on.x(), on.y()), (std::array<int, 4>{255, 255, 255, 255})) << width;
    for (const int dy : {-2, 2})
      EXPECT_EQ(texel(*picture, on.x(), on.y() + dy)[0], width == 5.0f ? 255 : 0) << width << " row " << dy;
    EXPECT_TRUE(matches_golden(*picture, "app-framework", width == 1.0f ? "gizmos_shapes_width_1" : "gizmos_shapes_width_5"));
  }
}

TEST_F(GizmosTest, AStripWithANanPointLeavesItsGap) {
  auto& app = make_app();
  GizmoScene scene(app, [](GizmoBuffer& g) {
    g.linestrip(std::vector<Vector3f>{{-1.5f, 0, 0}, {-0.5f, 0, 0}, {nan, nan, nan}, {0.5f, 0, 0}, {1.5f, 0, 0}}, green);
  });
  scene.config().line_width = 3.0f;
  const auto picture = scene.render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(scene.at(*picture, {-1.0f, 0, 0}), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(scene.at(*picture, {1.0f, 0, 0}), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(scene.at(*picture, {0.0f, 0, 0}), black) << "no segment across the NaN point";
}

TEST_F(GizmosTest, LinesAreDepthTestedAndADepthBiasOfMinusOneBringsThemToTheFront) {
  for (const float bias : {0.0f, -1.0f}) {
    auto& app = make_app();
    GizmoScene scene(app, [](GizmoBuffer& g) { g.line({-1.5f, 0, -1}, {1.5f, 0, -1}, red); });
    pbr::StandardMaterial blue_unlit = pbr::StandardMaterial::from_color({0, 0, 1, 1});
    blue_unlit.unlit = true;
    spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), blue_unlit);
    scene.config().line_width = 5.0f;
    scene.config().depth_bias = bias;
    const auto picture = scene.render();
    ASSERT_TRUE(picture);
    EXPECT_EQ(scene.at(*picture, {1.2f, 0, -1}), (std::array<int, 4>{255, 0, 0, 255})) << "beside the cube";
    EXPECT_EQ(scene.at(*picture, {0.0f, 0, -1}), (bias == 0.0f ? std::array<int, 4>{0, 0, 255, 255}
                                                               : std::array<int, 4>{255, 0, 0, 255}))
        << "behind the cube, bias " << bias;
  }
}

TEST_F(GizmosTest, DottedAndDashedLinesLeaveTheirGaps) {
  struct Case {
    gizmos::GizmoLineStyle style;
    std::vector<std::pair<int, bool>> pixels;  // pixels right of the start, drawn or not
  };
  // Width 2: dots on for 2 pixels in every 4; dashes (gap 5, line 3) on for 6 in every 16.
  for (const Case& c : std::vector<Case>{{gizmos::SolidLine{}, {{1, true}, {3, true}, {11, true}}},
                                         {gizmos::DottedLine{}, {{1, true}, {3, false}, {5, true}, {7, false}}},
                                         {gizmos::DashedLine{5.0f, 3.0f}, {{3, true}, {11, false}, {19, true}}}}) {
    auto& app = make_app();
    GizmoScene scene(app, [](GizmoBuffer& g) { g.line({-1.5f, 0, 0}, {1.5f, 0, 0}, white); });
    scene.config().line_width = 2.0f;
    scene.config().line_style = c.style;
    const auto picture = scene.render();
    ASSERT_TRUE(picture);
    const Eigen::Vector2i start = scene.pixel({-1.5f, 0, 0});
    for (const auto& [dx, drawn] : c.pixels)
      EXPECT_EQ(texel(*picture, start.x() + dx, start.y())[0], drawn ? 255 : 0)
          << "style " << c.style.index() << ", " << dx << " pixels along";
  }
}

TEST_F(GizmosTest, ADisabledGroupDrawsNothing) {
  auto& app = make_app();
  GizmoScene scene(app, draw_every_shape);
  scene.config().enabled = false;
  // Nothing is queued for a disabled group: update a few frames, then look.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(render::render_app(app).world().resource<gizmos::GizmoRenderStats>().queued_groups, 0u);
  const auto picture = screenshot(app, scene.camera.target);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(all_black(*picture));
  scene.config().enabled = true;
  const auto enabled = scene.render();
  ASSERT_TRUE(enabled);
  EXPECT_FALSE(all_black(*enabled)) << "the same gizmos once the group is enabled";
}

TEST_F(GizmosTest, GizmosDrawnInOneFrameAreGoneInTheNext) {
  auto& app = make_app();
  GizmoScene scene(app, draw_every_shape);
  const auto drawn = scene.render();
  ASSERT_TRUE(drawn);
  EXPECT_FALSE(all_black(*drawn));
  scene.drawing = false;
  app.update();
  const auto next = screenshot(app, scene.camera.target);
  ASSERT_TRUE(next);
  EXPECT_TRUE(all_black(*next));
}

}  // namespace app_framework_test
