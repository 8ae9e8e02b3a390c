/*
 * Runs the TAA plugin inside a whole app and checks what it leaves in the render world and on the
 * screen. A scene is set up in the main world, and updates run until TAA works steadily, since
 * pipelines are compiled in the background. The tests then look at the camera's render-world twin
 * for its jitter, history textures and pipeline id, or take a screenshot. The shader's arithmetic
 * is not examined here, only the ordering, variants and sizes around it.
 */
#include <gtest/gtest.h>

#include "app_framework/app/frame_count.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/taa/taa_pipeline.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace render_toolkit_test {

using namespace app_framework;
using namespace render_toolkit::taa;
using app_framework_testing::PbrCamera;

class TaaViewTest : public app_framework_testing::GpuTest {};

namespace {

/// An unlit white cube before a camera with TAA on, drawn until TAA ran.
struct TaaScene {
  // A reference, so the app must outlive the scene.
  app::App& app;
  PbrCamera camera;

  ecs::World& render() { return render::render_app(app).world(); }
  // Dereferences the link without a check, so it may be called only once the camera has its render
  // entity; written() tests for that first.
  ecs::Entity twin() { return app.world().get<render::RenderEntity>(camera.entity)->id; }
  std::uint32_t frame() { return render().resource<app::FrameCount>().value; }
  // Null until the camera has a twin and a TAA pass has recorded a write on it.
  const TemporalAntiAliasHistoryWritten* written() {
    if (!app.world().has<render::RenderEntity>(camera.entity)) return nullptr;
    return render().get<TemporalAntiAliasHistoryWritten>(twin());
  }
  /// Whether this frame's TAA pass wrote the view's history.
  bool anti_aliased() { return written() && written()->frame == frame(); }
  /// Whether this frame was anti-aliased with the pipeline of a still view (not a
  /// reset's): from then on every frame is (pipelines compile on a worker, one by one).
  bool steady() {
    // Must come first: the history textures and pipeline id are dereferenced below without a null
    // check.
    if (!anti_aliased()) return false;
    const auto& history = *render().get<TemporalAntiAliasHistoryTextures>(twin());
    const bool hdr = app.world().get<render::Camera>(camera.entity)->hdr;
    return render().get<TemporalAntiAliasPipelineId>(twin())->id ==
           pipeline_of({history.write.texture->descriptor().format, hdr, false});
  }
  /// The pipeline id of `key` (specialising it if it was not yet).
  render::CachedPipelineId pipeline_of(const TaaPipelineKey& key) {
    // Asking again with the same key gives the same id, which lets tests name the expected variant
    // by its key and compare ids.
    auto& taa = render().resource<TaaPipeline>();
    return taa.pipelines.specialize(render::pipeline_cache(render()), key,
                                    [&taa](const TaaPipelineKey& k) { return taa.specialize(k); });
  }
};

TaaScene taa_scene(app::App& app, bool hdr = false) {
  app_framework_testing::add_pbr_plugins(app);
  app.add_plugins(TemporalAntiAliasPlugin{});
  pbr::StandardMaterial white = pbr::StandardMaterial::from_color({1, 1, 1, 1});
  // Without lighting the cube is plain white, so pixel values can be predicted exactly.
  white.unlit = true;
  app_framework_testing::spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), white);
  TaaScene scene{app, app_framework_testing::spawn_camera_3d(app, {0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero())};
  // Set before the first update, so the view starts out with the intended texture format.
  app.world().get_mut<render::Camera>(scene.camera.entity).value()->hdr = hdr;
  app.world().insert(scene.camera.entity, TemporalAntiAliasing{});
  return scene;
}

}  // namespace

TEST_F(TaaViewTest, TheJitterFollowsTheFrameCountAndEachFrameReadsWhatTheFrameBeforeWrote) {
  auto& app = make_app();
  TaaScene scene = taa_scene(app);
  // Checked before any update, so the component is there as soon as the scene is set up.
  EXPECT_TRUE(app.world().has<render::MotionVectorPrepass>(scene.camera.entity));
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return scene.steady(); }));
  std::shared_ptr<render::Texture> last_write;
  // Ten frames in a row cover even and odd frame counts several times.
  for (int i = 0; i < 10; ++i) {
    app.update();
    ASSERT_TRUE(scene.anti_aliased()) << "frame " << scene.frame();
    const std::uint32_t frame = scene.frame();
    EXPECT_EQ(scene.render().get<render::TemporalJitter>(scene.twin())->offset, taa_jitter(frame));
    const auto& history = *scene.render().get<TemporalAntiAliasHistoryTextures>(scene.twin());
    // The two textures swap roles by the parity of the frame count. Reading and writing must never
    // meet in one texture within a frame.
    EXPECT_EQ(history.write.texture->descriptor().label,
              frame % 2 == 0 ? "taa_history_1_texture" : "taa_history_2_texture");
    EXPECT_NE(history.write.texture, history.read.texture);
    // The first pass through the loop has no earlier write to compare with.
    if (last_write) {
      EXPECT_EQ(history.read.texture, last_write) << "frame " << frame;
    }
    last_write = history.write.texture;
    const render::TextureDescriptor& d = history.write.texture->descriptor();
    EXPECT_EQ(d.size.width, 128u);
    EXPECT_EQ(d.format, render::TextureFormat::Rgba8Unorm) << "the view's main texture format";
    EXPECT_EQ(scene.render().get<TemporalAntiAliasPipelineId>(scene.twin())->id,
              scene.pipeline_of({render::TextureFormat::Rgba8Unorm, false, false}));
  }
  // The main world's copy must stay untouched while the render world's jitter changes each frame.
  EXPECT_EQ(app.world().get<render::TemporalJitter>(scene.camera.entity)->offset, Eigen::Vector2f::Zero())
      << "the jitter is the render world's";
}

TEST_F(TaaViewTest, AResetUsesTheResetVariantForExactlyOneFrame) {
  auto& app = make_app();
  TaaScene scene = taa_scene(app);
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return scene.steady(); }));
  app.update();
  // Both ids are fetched up front, so the loop below only has to record which one each frame used.
  const render::CachedPipelineId still = scene.pipeline_of({render::TextureFormat::Rgba8Unorm, false, false});
  const render::CachedPipelineId reset = scene.pipeline_of({render::TextureFormat::Rgba8Unorm, false, true});
  // Set in the main world, as a game would. The plugin has to carry it over and clear it again, or
  // the later frames would be resets too.
  app.world().get_mut<TemporalAntiAliasing>(scene.camera.entity).value()->reset = true;
  std::vector<render::CachedPipelineId> used;
  for (int i = 0; i < 3; ++i) {
    app.update();
    EXPECT_TRUE(scene.anti_aliased()) << "both variants are made";
    used.push_back(scene.render().get<TemporalAntiAliasPipelineId>(scene.twin())->id);
  }
  // The order matters as much as the count: the reset must take effect in the very first update
  // after the request.
  EXPECT_EQ(used, (std::vector<render::CachedPipelineId>{reset, still, still}));
  EXPECT_FALSE(app.world().get<TemporalAntiAliasing>(scene.camera.entity)->reset);
}

TEST_F(TaaViewTest, AnHdrViewBlendsInTheTonemappedSpaceOfItsFloatTexture) {
  auto& app = make_app();
  TaaScene scene = taa_scene(app, true);
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return scene.steady(); }));
  app.update();
  EXPECT_EQ(scene.render().get<TemporalAntiAliasPipelineId>(scene.twin())->id,
            scene.pipeline_of({render::TextureFormat::Rgba16Float, true, false}));
  // White is stored in the history as 1 / (1 + 1) = 0.5 and expanded as 0.5 / (1 - 0.5) = 1, so a
  // missing expansion would show as grey.
  const auto picture = app_framework_testing::screenshot(app, scene.camera.target);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*picture, 64, 64), {1, 1, 1}, 1))
      << "the cube's inside, expanded again";
}

TEST_F(TaaViewTest, MultisamplingWarnsEveryFrameAndLeavesTheViewWithoutTaaButJittered) {
  auto& app = make_app();
  TaaScene scene = taa_scene(app);
  // Inserted before the first update, so no frame is ever anti-aliased and no write record can be
  // left over.
  app.world().insert(scene.camera.entity, render::Msaa::Sample4);
  ASSERT_TRUE(app_framework_testing::render_scene(app, scene.camera));
  // Capture starts after the scene has rendered, so warnings from the warm-up frames are not
  // counted.
  tarven_log_testing::LogCapture log;
  for (int i = 0; i < 4; ++i) {
    app.update();
    EXPECT_EQ(scene.render().get<render::TemporalJitter>(scene.twin())->offset, taa_jitter(scene.frame()));
  }
  EXPECT_EQ(scene.written(), nullptr) << "no pass";
  const std::string warning = "render_toolkit::taa|warning|Temporal anti-aliasing requires MSAA to be disabled";
  std::size_t warnings = 0;
  // Each search starts one character after the last match, so repeated messages are counted
  // separately.
  for (auto at = log.text().find(warning); at != std::string::npos; at = log.text().find(warning, at + 1)) ++warnings;
  EXPECT_EQ(warnings, 4u) << log.text();
}

TEST_F(TaaViewTest, AViewportSmallerThanItsTargetIsAntiAliasedInsideItOnly) {
  auto& app = make_app();
  TaaScene scene = taa_scene(app);
  // A camera before it clears the whole target to blue and draws nothing.
  render::Camera backdrop;
  // The lower order draws this camera first, so the TAA view is put on top of the blue.
  backdrop.order = -1;
  backdrop.target = render::ImageTarget{scene.camera.target, 1.0f};
  backdrop.clear_color = render::LinearRgba{0, 0, 1, 1};
  app.world().spawn(backdrop);
  // Covers pixels 32 to 95 on both axes of the 128 × 128 target.
  app.world().get_mut<render::Camera>(scene.camera.entity).value()->viewport = render::Viewport{32, 32, 64, 64};
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return scene.steady(); }));
  // Gives the blend time to mix several jitter positions into the edges.
  for (int i = 0; i < 16; ++i) app.update();
  ASSERT_TRUE(scene.anti_aliased());
  const auto& history = *scene.render().get<TemporalAntiAliasHistoryTextures>(scene.twin());
  EXPECT_EQ(history.write.texture->descriptor().size.width, 64u) << "the viewport's size";
  EXPECT_EQ(history.write.texture->descriptor().size.height, 64u);

  const auto picture = app_framework_testing::screenshot(app, scene.camera.target);
  ASSERT_TRUE(picture);
  int blended = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const auto t = app_framework_testing::texel(*picture, x, y);
      // The upper bound is exclusive: 32 + 64 = 96 is already outside.
      const bool inside = x >= 32 && x < 96 && y >= 32 && y < 96;
      if (!inside) {
        // Any write beyond the viewport, for example a full-target pass, would replace the blue
        // here.
        ASSERT_EQ(t, (std::array<int, 4>{0, 0, 255, 255})) << "(" << x << ", " << y << ") outside the viewport";
        continue;
      }
      // Inside: white cube on black; jittered edges settle between the two.
      EXPECT_TRUE(t[0] == t[1] && t[1] == t[2]) << "(" << x << ", " << y << ")";
      // Counts only clear greys; values within 8 of black or white could be rounding.
      blended += t[0] > 8 && t[0] < 247;
    }
  EXPECT_GT(blended, 0) << "edges blended over the jitter";
  // The cube's inside, away from its edges: exactly white.
  EXPECT_EQ(app_framework_testing::texel(*picture, 64, 64), (std::array<int, 4>{255, 255, 255, 255}));
}

}  // namespace render_toolkit_test
