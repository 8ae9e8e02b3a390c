/*
 * Checks the colours that the post-resolve step leaves in a camera's target for segmentation ids
 * and for depth. A test spawns its scene and calls `resolved`, which waits for the pipelines and
 * then takes a screenshot of the target. Single texels are then compared with values worked out by
 * hand, at fixed positions or where `pixel_of` projects a world point.
 */
#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/segmentation.hpp"
#include "support/override_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

class PostResolveTest : public app_framework_testing::GpuTest {};

namespace {

// Reads four bytes per pixel from tightly packed rows, so {3, 60} starts at byte 4 · (60 · 64 + 3)
// = 15372. The point must lie inside the image.
std::array<int, 4> texel(const image::Image& image, const Eigen::Vector2i& p) {
  const auto* t = reinterpret_cast<const unsigned char*>(image.data.data()) + 4 * (p.y() * image.width + p.x());
  return {t[0], t[1], t[2], t[3]};
}

::testing::AssertionResult near_color(const std::array<int, 4>& actual, const Eigen::Vector3f& expected) {
  // Alpha is left out of the comparison. An expected 0.4 is 102 and accepts 100 to 104.
  for (int c = 0; c < 3; ++c)
    if (std::abs(actual[c] - expected[c] * 255.0f) > 2.0f)
      return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << ") is not within 2 of 255 × (" << expected.transpose() << ")";
  return ::testing::AssertionSuccess();
}

/// Two boxes tagged 0 and 1 (ids 1 and 2) before the camera.
void spawn_tagged_boxes(app::App& app) {
  for (std::uint32_t tag : {0u, 1u}) {
    // The front faces lie at z = 0.4, which is why the tests aim at (±0.6, 0, 0.4). In x the boxes
    // span −1 to −0.2 and 0.2 to 1, so they do not overlap.
    const ecs::Entity box = spawn_unlit(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), {1, 1, 1},
                                        {tag == 0 ? -0.6f : 0.6f, 0, 0});
    app.world().insert(box, SegmentationTag{tag});
  }
}

// Empty when the pipelines do not become ready, so callers assert on the result before they read
// it.
std::optional<image::Image> resolved(app::App& app, const OverrideCamera& camera) {
  if (!render_overrides(app)) return std::nullopt;
  return app_framework_testing::screenshot(app, camera.target);
}

}  // namespace

TEST_F(PostResolveTest, ColourfulSegmentationShowsEachIdInItsOwnColourAndTheBackgroundBlack) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_tagged_boxes(app);
  // The near plane repeats the default only because the resolve key comes after it in the
  // parameter list.
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 3}, CameraRenderMode::Segmentation, perspective(0.1f),
                                                      ViewResolveKey::ColorfulSegmentation);
  const auto picture = resolved(app, camera);
  ASSERT_TRUE(picture);
  // id + 10 = 11 and 12: 0.1 + 0.8 · radical inverses in bases 2, 3, 5 (11 = 1011₂ = 102₃ = 21₅).
  EXPECT_TRUE(near_color(texel(*picture, pixel_of(app, camera, {-0.6f, 0, 0.4f})), {0.75f, 0.66296f, 0.324f}));
  // For 12 they are 0.0011₂ = 0.1875, 0.011₃ = 0.1481 and 0.22₅ = 0.48, which gives 0.25, 0.2185
  // and 0.484.
  EXPECT_TRUE(near_color(texel(*picture, pixel_of(app, camera, {0.6f, 0, 0.4f})), {0.25f, 0.21852f, 0.484f}));
  EXPECT_EQ(texel(*picture, {0, 0}), (std::array<int, 4>{0, 0, 0, 255})) << "id 0";
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "basic-render", "colourful_segmentation"));
}

TEST_F(PostResolveTest, RedLevelsShowTheIdOverTwoHundredFiftyFive) {
  auto& app = make_app();
  add_override_plugins(app);
  const ecs::Entity box = spawn_unlit(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), {1, 1, 1}, Eigen::Vector3f::Zero());
  app.world().insert(box, SegmentationTag{99});
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 3}, CameraRenderMode::Segmentation);
  auto picture = resolved(app, camera);
  ASSERT_TRUE(picture);
  // Tag 99 is id 100, and 100 / 255 is stored as exactly 100 in an 8-bit channel, so no tolerance
  // is needed.
  EXPECT_EQ(texel(*picture, {32, 32}), (std::array<int, 4>{100, 0, 0, 255}));
  EXPECT_EQ(texel(*picture, {0, 0}), (std::array<int, 4>{0, 0, 0, 255}));

  // A float main texture takes the other set, made at start-up: nothing is made again.
  ecs::World& render = render::render_app(app).world();
  // `auto` copies the ids, so the checks at the end compare against the state before `hdr` was
  // changed.
  const auto ldr = render.resource<PostResolvePassPipeline>().ldr_pipelines;
  const auto hdr = render.resource<PostResolvePassPipeline>().hdr_pipelines;
  app.world().get_mut<render::Camera>(camera.entity).value()->hdr = true;
  picture = resolved(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_EQ(texel(*picture, {32, 32}), (std::array<int, 4>{100, 0, 0, 255}));
  // Switching back shows that the first set still works after the other one was used.
  app.world().get_mut<render::Camera>(camera.entity).value()->hdr = false;
  picture = resolved(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_EQ(texel(*picture, {32, 32}), (std::array<int, 4>{100, 0, 0, 255}));
  EXPECT_EQ(render.resource<PostResolvePassPipeline>().ldr_pipelines, ldr);
  EXPECT_EQ(render.resource<PostResolvePassPipeline>().hdr_pipelines, hdr);
}

TEST_F(PostResolveTest, ADepthViewShowsTheRawDeviceDepth) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_unlit(app, mesh::plane({3, 3}), {1, 1, 1}, Eigen::Vector3f::Zero(), 1.5707964f);
  // A near plane of 1 puts the expected value at 102 of 255. With the usual 0.1 it would be about
  // 10, where two levels of tolerance are a large share.
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 2.5f}, CameraRenderMode::Depth, perspective(1.0f));
  const auto picture = resolved(app, camera);
  ASSERT_TRUE(picture);
  // Reversed infinite perspective: device depth = near / distance = 1 / 2.5.
  EXPECT_TRUE(near_color(texel(*picture, {32, 32}), {0.4f, 0, 0}));
  // A pixel near the corner shows that depth follows the view axis and not the length of the ray.
  // The ray there is about 2.8 long, which would give roughly 0.36 instead of 0.4.
  EXPECT_TRUE(near_color(texel(*picture, {3, 60}), {0.4f, 0, 0}));
}

}  // namespace basic_render_test
