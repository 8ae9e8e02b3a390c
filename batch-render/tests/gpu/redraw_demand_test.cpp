/*
 * Checks on a GPU when batch views are drawn and when they are held back, by counting override
 * passes and reading single elements of the first linear output buffer. The demand and the poses
 * live in the app's own world, while the pass counter, the hold flag and the buffer are read from
 * the render world, so a change shows there only after app.update(). Two tests start from
 * held_two_worlds, which draws the batch with no demand set and then waits for the hold; the third
 * sets no demand at all.
 */
#include <chrono>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/overrides.hpp"
#include "batch_render/plugin.hpp"
#include "support/batch_scene.hpp"

namespace batch_render {
namespace {

using namespace app_framework;
using namespace batch_render_test;

constexpr std::uint32_t tile_side = 64;

class BatchRedrawDemandTest : public app_framework_testing::GpuTest {};

/// Worlds 0 and 1, each a grey plane and a red box in the middle of its RGB tile; the
/// boxes, by world.
std::vector<ecs::Entity> spawn_two_worlds(app::App& app) {
  std::vector<ecs::Entity> boxes;
  for (std::size_t w = 0; w < 2; ++w) {
    transform::Transform plane;
    // A quarter turn about X takes +Y to +Z, so the plane faces the camera at z = 3. It reaches 2
    // m from the middle, more than the 1.24 m (3 · tan 22.5°) the camera sees at that distance,
    // and so fills the tile.
    plane.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));
    spawn_unlit(app, mesh::plane({2.0f, 2.0f}), {0.5f, 0.5f, 0.5f}, plane, {w, 0, 0});
    boxes.push_back(spawn_unlit(app, mesh::cuboid({0.2f, 0.2f, 0.2f}), {1, 0, 0},
                                transform::Transform::from_xyz(0.0f, 0.0f, 0.2f), {w, 1, 0}));
    render::Camera camera;
    camera.is_active = false;  // the batch draws what it sees
    app.world().spawn(camera, transform::Transform::from_xyz(0, 0, 3), render::Projection{render::PerspectiveProjection{}},
                      BatchableCamera{w, 0, tile_side, tile_side, BatchOutputFormat::Rgb});
  }
  return boxes;
}

ecs::World& render_world_of(app::App& app) { return render::render_app(app).world(); }

std::uint64_t override_passes(app::App& app) { return render_world_of(app).resource<basic_render::OverridePassCounts>().passes; }

bool views_held(app::App& app) {
  // Without the resource the views count as not held, so this can be asked before the first hold.
  const auto* held = render_world_of(app).get_resource<HeldBatchViews>();
  return held && held->held;
}

/// Frames until the batch views are held back; false when that takes over a minute.
bool run_until_held(app::App& app) {
  const auto start = std::chrono::steady_clock::now();
  // Looks before it updates, so views already held cost no frame. The minute is checked between
  // frames.
  while (!views_held(app)) {
    if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) return false;
    app.update();
  }
  return true;
}

/// The two worlds drawn, then held back by an unrequesting demand; none when they never
/// are.
std::optional<std::vector<ecs::Entity>> held_two_worlds(app::App& app) {
  add_batch_plugins(app);
  const auto boxes = spawn_two_worlds(app);
  app.update();
  if (!render_batch(app)) return std::nullopt;
  // Comes after the first pictures are complete. set_requested changes this resource in place and
  // so needs it inserted.
  app.world().insert_resource(BatchRedrawDemand{false});
  if (!run_until_held(app)) return std::nullopt;
  return boxes;
}

void set_requested(app::App& app, bool requested) { app.world().resource<BatchRedrawDemand>().requested = requested; }

/// Channel c of texel (u, v) of tile n of the first linear buffer.
float linear_element(app::App& app, std::uint32_t n, std::uint32_t u, std::uint32_t v, std::uint32_t c) {
  const auto values = read<float>(app, render_world_of(app).resource<ComputeStorageBuffer>().buffers.at(0).buffer);
  // Tiles lie one after another, each row by row with three floats a texel: tile 1, texel (32,
  // 32), channel 0 is element (4096 + 2048 + 32) · 3 = 18528.
  return values.at((n * tile_side * tile_side + v * tile_side + u) * 3 + c);
}

TEST_F(BatchRedrawDemandTest, ASettledBatchIsHeldUntilARequestAndTheRequestedFrameDrawsTheNewPoses) {
  auto& app = make_app();
  const auto boxes = held_two_worlds(app);
  ASSERT_TRUE(boxes);
  EXPECT_FLOAT_EQ(linear_element(app, 0, 32, 32, 0), 1.0f) << "the box in the middle of tile 0";

  // At x = 1 the box, 0.2 m to each side, spans 0.8 to 1.2 and leaves the middle of the tile to
  // the plane.
  app.world().get_mut<transform::Transform>((*boxes)[0]).value()->translation.x() = 1.0f;
  const std::uint64_t drawn = override_passes(app);
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(override_passes(app), drawn) << "frames nobody asked for draw nothing";
  EXPECT_FLOAT_EQ(linear_element(app, 0, 32, 32, 0), 1.0f) << "the buffer keeps the last picture";

  // The request stands for exactly one update; the test lowers it itself, so the next frame is
  // unasked again.
  set_requested(app, true);
  app.update();
  set_requested(app, false);
  EXPECT_EQ(override_passes(app), drawn + 1);
  EXPECT_NEAR(linear_element(app, 0, 32, 32, 0), 0.5f, 1.0f / 255) << "world 0's box moved away: the plane";
  EXPECT_FLOAT_EQ(linear_element(app, 1, 32, 32, 0), 1.0f) << "world 1's box stays";
  app.update();
  EXPECT_EQ(override_passes(app), drawn + 1);
  EXPECT_TRUE(views_held(app));
}

TEST_F(BatchRedrawDemandTest, WithoutADemandEveryFrameDraws) {
  auto& app = make_app();
  add_batch_plugins(app);
  spawn_two_worlds(app);
  app.update();
  ASSERT_TRUE(render_batch(app));
  const std::uint64_t drawn = override_passes(app);
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(override_passes(app), drawn + 3);
  EXPECT_FALSE(views_held(app));
}

TEST_F(BatchRedrawDemandTest, ABatchRebuiltUnaskedIsDrawnUntilItsNewOutputsAreComplete) {
  auto& app = make_app();
  const auto boxes = held_two_worlds(app);
  ASSERT_TRUE(boxes);

  // World 1 alone, its box moved first: unasked, the rebuilt batch is drawn until its
  // pictures are complete, then held.
  app.world().get_mut<transform::Transform>((*boxes)[1]).value()->translation.x() = 1.0f;
  ecs::trigger(app.world(), RemoveOneWorldEvent{0});
  app.update();
  ASSERT_EQ(app.world().resource<BatchRenderOutputs>().world_count, 1u);
  ASSERT_TRUE(run_until_held(app));
  // The middle of tile 0 was red before the rebuild, from world 0's box, so 0.5 can come only from
  // a picture drawn afterwards.
  EXPECT_NEAR(linear_element(app, 0, 32, 32, 0), 0.5f, 1.0f / 255) << "world 1's plane where its box was";
}

}  // namespace
}  // namespace batch_render
