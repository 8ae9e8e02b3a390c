/*
 * Draws small batches on a real device and checks the outputs, the linear buffers and the captured
 * files against each other and against distances worked out from the scene. Most tests follow one
 * path: spawn worlds, update once so that the batch is built, render it, and read texels or
 * buffers back. spawn_world gives every world the same plane, box and cameras, with the box
 * shifted a little per world so that swapped tiles would show. The last test needs no device and
 * checks the depth picture alone.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "batch_render/plugin.hpp"
#include "support/batch_scene.hpp"

namespace batch_render {
namespace {

using namespace app_framework;
using namespace batch_render_test;

// Edge of one tile in pixels. The expected output sizes follow from it: 64 for one world, 128 for
// two to four, 192 for five.
constexpr std::uint32_t side = 64;

class BatchRenderTest : public app_framework_testing::GpuTest {};

/// World w: a grey plane facing +Z at z = 0 and a red box (half side 0.2) at x = 0.03 w,
/// z = 0.2, seen by cameras at (0, 0, 3) looking down −Z.
void spawn_world(app::App& app, std::size_t w, const std::vector<BatchOutputFormat>& products) {
  transform::Transform plane;
  // A quarter turn about X takes +Y to +Z, towards the cameras.
  plane.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));
  spawn_unlit(app, mesh::plane({2.0f, 2.0f}), {0.5f, 0.5f, 0.5f}, plane, {w, 0, 0});
  spawn_unlit(app, mesh::cuboid({0.2f, 0.2f, 0.2f}), {1, 0, 0},
              transform::Transform::from_xyz(0.03f * static_cast<float>(w), 0.0f, 0.2f), {w, 1, 0});
  // The position in `products` is the camera index, so outputs.images and the buffers come in the
  // same order as the list passed in.
  for (std::size_t c = 0; c < products.size(); ++c) {
    render::Camera camera;
    camera.is_active = false;  // the batch draws what it sees
    app.world().spawn(camera, transform::Transform::from_xyz(0, 0, 3),
                      render::Projection{render::PerspectiveProjection{}},
                      BatchableCamera{w, c, side, side, products[c]});
  }
}

// Five worlds do not fill the 3 x 3 grid, so this covers both the layout of the used tiles and the
// content of the four left over.
TEST_F(BatchRenderTest, FiveWorldsFillFiveTilesOfEveryOutputAndTheBuffersHoldThemTileByTile) {
  auto& app = make_app();
  add_batch_plugins(app);
  for (std::size_t w = 0; w < 5; ++w)
    spawn_world(app, w, {BatchOutputFormat::Rgb, BatchOutputFormat::LinearUnnormalizedDepth});
  app.update();
  const auto& outputs = app.world().resource<BatchRenderOutputs>();
  ASSERT_EQ(outputs.images.size(), 2u);
  EXPECT_EQ(outputs.world_count, 5u);
  for (const BatchRenderImage& image : outputs.images) {
    EXPECT_EQ(image.width, 192u);
    EXPECT_EQ(image.height, 192u);
    EXPECT_EQ(image.tiles_per_row, 3u);
  }
  const auto buffers = read_back_buffers(app);
  ASSERT_TRUE(render_batch(app));

  const auto texels = read_texels(app, *outputs.images[0].color);
  const auto colour = read<float>(app, buffers[0]);
  const auto depth = read<float>(app, buffers[1]);
  ASSERT_EQ(texels.size(), 192u * 192 * 4);
  // The buffers cover all nine tiles, not just the five with a world. Rgb drops the alpha channel,
  // hence 3 elements per pixel against 4 in the texels.
  ASSERT_EQ(colour.size(), 9u * side * side * 3);
  ASSERT_EQ(depth.size(), 9u * side * side);
  // Element (n·t² + v·t + u)·C + c holds texel (u, v) of tile n.
  int wrong = 0;
  for (std::uint32_t y = 0; y < 192; ++y)
    for (std::uint32_t x = 0; x < 192; ++x) {
      // Pixel (70, 130) lies in column 1, row 2, so n = 1 + 2 · 3 = 7, with u = 70 − 64 = 6 and v
      // = 130 − 128 = 2.
      const std::uint32_t n = x / side + (y / side) * 3, u = x % side, v = y % side;
      for (std::uint32_t c = 0; c < 3; ++c) {
        // The texels are 8-bit values and the buffer holds floats from 0 to 1, so a texel of 51 is
        // expected as 0.2. Only the first four mismatches are printed; the rest are just counted.
        const float expected = static_cast<float>(texels[(y * 192 + x) * 4 + c]) / 255.0f;
        if (std::abs(colour[(n * side * side + v * side + u) * 3 + c] - expected) > 1e-6f && ++wrong < 5)
          ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c;
      }
    }
  EXPECT_EQ(wrong, 0);
  const auto element = [&](std::uint32_t n, std::uint32_t u, std::uint32_t v, std::uint32_t c) {
    return colour[(n * side * side + v * side + u) * 3 + c];
  };
  // The box still covers the middle in the last world: at x = 0.12 with half side 0.2 it reaches
  // from −0.08 to 0.32.
  for (std::uint32_t n = 0; n < 5; ++n) {
    EXPECT_FLOAT_EQ(element(n, 32, 32, 0), 1.0f) << "the box in the middle of tile " << n;
    EXPECT_FLOAT_EQ(element(n, 32, 32, 1), 0.0f);
    EXPECT_NEAR(element(n, 2, 2, 0), 0.5f, 1.0f / 255) << "the plane in the corner of tile " << n;
    // The plane's distance at the tile's corner texel, along the view axis.
    EXPECT_NEAR(depth[n * side * side + 2 * side + 2], 3.0f, 3.0f * 1e-5f) << "tile " << n;
  }
  // The clear colour is zero in all channels, and an unused tile keeps it.
  for (std::uint32_t n = 5; n < 9; ++n) EXPECT_EQ(element(n, 32, 32, 0), 0.0f) << "tile " << n << " holds no world";
  EXPECT_TRUE(std::isinf(depth[5 * side * side + 32 * side + 32])) << "nothing drawn: infinitely far";

  image::Image picture = image::Image::render_target(192, 192, render::TextureFormat::Rgba8Unorm);
  picture.data.resize(texels.size());
  std::memcpy(picture.data.data(), texels.data(), texels.size());
  EXPECT_TRUE(app_framework_testing::matches_golden(picture, "batch-render", "five_worlds_rgb"));
}

// Shows that a world's picture depends neither on its tile nor on its neighbours. Anything tied to
// the pixel position, such as dithering, would break the equality.
TEST_F(BatchRenderTest, EveryTileEqualsTheOneWorldBatchOfItsWorldBitForBit) {
  auto& app = make_app();
  add_batch_plugins(app);
  for (std::size_t w = 0; w < 3; ++w) spawn_world(app, w, {BatchOutputFormat::Rgb});
  app.update();
  ASSERT_TRUE(render_batch(app));
  const auto three = read_texels(app, *app.world().resource<BatchRenderOutputs>().images[0].color);
  ASSERT_EQ(three.size(), 128u * 128 * 4);

  // Worlds 0 and 1 removed: world 2 alone, the whole of a 64 × 64 output.
  ecs::trigger(app.world(), RemoveOneWorldEvent{0});
  // The same index again: the first removal has moved world 1 down to 0. Both removals are in the
  // tables before the update, which then rebuilds the batch once.
  ecs::trigger(app.world(), RemoveOneWorldEvent{0});
  app.update();
  const auto& outputs = app.world().resource<BatchRenderOutputs>();
  ASSERT_EQ(outputs.world_count, 1u);
  ASSERT_EQ(outputs.images[0].width, side);
  ASSERT_TRUE(render_batch(app));
  const auto one = read_texels(app, *outputs.images[0].color);
  ASSERT_EQ(one.size(), side * side * 4u);
  // In the grid of two tiles per row, tile 2 starts at column 0 and pixel row 64, hence side + v
  // over a row length of 128. The first eleven differences are printed.
  int different = 0;
  for (std::uint32_t v = 0; v < side; ++v)
    for (std::uint32_t u = 0; u < side; ++u)
      for (std::uint32_t c = 0; c < 4; ++c)
        if (three[((side + v) * 128 + u) * 4 + c] != one[(v * side + u) * 4 + c] && ++different < 12)
          ADD_FAILURE() << u << "," << v << "," << c << ": " << int(three[((side + v) * 128 + u) * 4 + c]) << " vs "
                        << int(one[(v * side + u) * 4 + c]);
  EXPECT_EQ(different, 0) << "tile 2 (column 0, row 1) against the one-world batch";
}

// Two cameras per world with different products, so the buffers also differ in element type:
// unsigned ids in the first, four floats per pixel in the second.
TEST_F(BatchRenderTest, SegmentationHoldsVisualIndexPlusOneAndRgbDepthHasDepthAsElementThree) {
  auto& app = make_app();
  add_batch_plugins(app);
  for (std::size_t w = 0; w < 2; ++w) spawn_world(app, w, {BatchOutputFormat::Segmentation, BatchOutputFormat::RgbDepth});
  app.update();
  const auto buffers = read_back_buffers(app);
  ASSERT_TRUE(render_batch(app));
  const auto ids = read<std::uint32_t>(app, buffers[0]);
  const auto rgbd = read<float>(app, buffers[1]);
  // Two worlds need a 2 x 2 grid, so each buffer spans four tiles and the last two are empty.
  ASSERT_EQ(ids.size(), 4u * side * side);
  ASSERT_EQ(rgbd.size(), 4u * side * side * 4);
  for (std::uint32_t n = 0; n < 2; ++n) {
    const std::uint32_t centre = n * side * side + 32 * side + 32, corner = n * side * side + 2 * side + 2;
    // The ids are one above the visual index, which leaves 0 to mean that nothing was drawn there.
    EXPECT_EQ(ids[centre], 2u) << "the box, visual 1, in tile " << n;
    EXPECT_EQ(ids[corner], 1u) << "the plane, visual 0, in tile " << n;
    EXPECT_FLOAT_EQ(rgbd[centre * 4], 1.0f);
    // The box's near face at z = 0.4, 2.6 m from the camera.
    EXPECT_NEAR(rgbd[centre * 4 + 3], 2.6f, 2.6f * 1e-5f) << "tile " << n;
    EXPECT_NEAR(rgbd[corner * 4 + 3], 3.0f, 3.0f * 1e-5f) << "tile " << n;
  }
  EXPECT_EQ(ids[2 * side * side + 32 * side + 32], 0u) << "tile 2 holds no world";
}

TEST_F(BatchRenderTest, CapturingImagesWritesTheColourOutputAndAGreyDepthPicture) {
  auto& app = make_app();
  add_batch_plugins(app);
  for (std::size_t w = 0; w < 2; ++w) spawn_world(app, w, {BatchOutputFormat::RgbDepth});
  app.update();
  ASSERT_TRUE(render_batch(app));
  const std::filesystem::path directory = output_dir() / "batch-render-capture";
  // Files left by an earlier run would end the wait below at once and be compared in place of the
  // new ones.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  ecs::trigger(app.world(), CaptureImagesEvent{directory});
  const auto colour_file = directory / "screen_shot_color_0.png", depth_file = directory / "screen_shot_depth_0.png";
  // The files appear some frames after the event, so updates go on until both exist, but for at
  // most 20 frames; if they never come, the reads below fail instead of the test hanging.
  for (int i = 0; i < 20 && !(std::filesystem::exists(colour_file) && std::filesystem::exists(depth_file)); ++i)
    app.update();
  render::render_device(render::render_app(app).world()).wait_idle();

  const auto colour = app_framework_testing::read_png(colour_file);
  ASSERT_TRUE(colour);
  const auto texels = read_texels(app, *app.world().resource<BatchRenderOutputs>().images[0].color);
  ASSERT_EQ(colour->data.size(), texels.size());
  // PNG is lossless, so the colour file has to match the output byte for byte.
  EXPECT_EQ(std::memcmp(colour->data.data(), texels.data(), texels.size()), 0);
  const auto depth = app_framework_testing::read_png(depth_file);
  ASSERT_TRUE(depth);
  EXPECT_EQ(depth->width, 128u);
  // Tile 0's corner shows the plane at 3 m, the largest finite depth: white; its centre
  // the box at 2.6 m: 2.6 / 3 of white.
  const auto grey = [&](std::uint32_t x, std::uint32_t y) { return std::to_integer<int>(depth->data[(y * 128 + x) * 4]); };
  EXPECT_EQ(grey(2, 2), 255);
  // 255 · 2.6 / 3 = 221; one step either way is allowed for rounding.
  EXPECT_NEAR(grey(32, 32), std::lround(255 * 2.6 / 3.0), 1);
}

TEST_F(BatchRenderTest, WithFewerReadBackBuffersThanOutputsTheFirstAreReadBack) {
  auto& app = make_app();
  add_batch_plugins(app);
  spawn_world(app, 0, {BatchOutputFormat::LinearUnnormalizedDepth, BatchOutputFormat::Rgb});
  app.update();
  auto buffers = read_back_buffers(app);
  // The depth product comes first in the list, so dropping the last buffer leaves the one for
  // depth at index 0.
  buffers.pop_back();
  app.world().insert_resource(ComputeReadbackBuffers{buffers});
  ASSERT_TRUE(render_batch(app));
  const auto depth = read<float>(app, buffers[0]);
  ASSERT_EQ(depth.size(), side * side);
  EXPECT_NEAR(depth[2 * side + 2], 3.0f, 3.0f * 1e-5f);
  const auto& targets = render::render_app(app).world().resource<LinearizationCpuTargets>().targets;
  // One target for the one remaining buffer, although the batch has two outputs.
  EXPECT_EQ(targets.size(), 1u);
}

// The largest finite value here is 2, so 1 becomes 127.5, rounded to 128, and 2 becomes 255.
// Infinity has to be left out of the maximum, or every finite depth would turn black.
TEST(DepthPicture, TheLargestFiniteDepthIsWhiteAndNothingDrawnIsWhiteToo) {
  const float depth[] = {0.0f, 1.0f, 2.0f, std::numeric_limits<float>::infinity()};
  const image::Image picture = depth_picture(depth, 2, 2);
  const auto grey = [&](int i) { return std::to_integer<int>(picture.data[i * 4]); };
  EXPECT_EQ(grey(0), 0);
  EXPECT_EQ(grey(1), 128);
  EXPECT_EQ(grey(2), 255);
  EXPECT_EQ(grey(3), 255);
  // The fourth byte is alpha, opaque even where the depth is 0.
  EXPECT_EQ(std::to_integer<int>(picture.data[3]), 255);
}

}  // namespace
}  // namespace batch_render
