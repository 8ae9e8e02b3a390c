/*
 * Checks when the frame counter moves: systems in Update read the number of frames already
 * completed, and the counter rises by one before the render world takes its copy. The copy follows
 * the main world on each update, even when the resource is removed, and the count wraps as an
 * unsigned 32-bit value.
 */
#include <limits>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/frame_count.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace {

using namespace app_framework;

TEST(FrameCount, CountsCompletedFramesAndTheRenderWorldDrawsWithTheCountAtExtraction) {
  app::App app;
  app.add_plugins(render::RenderPlugin{});
  app.add_plugins(app::FrameCountPlugin{});
  // Starts at a value the system would not read here, so a system that never ran can't pass for
  // frame 0.
  std::uint32_t seen_in_update = 99;
  app.add_systems(app::Update,
                  app::system("read", [&](app::Res<app::FrameCount> count) { seen_in_update = count->value; }));
  app.update();
  EXPECT_EQ(seen_in_update, 0u) << "the first frame is frame 0";
  EXPECT_EQ(app.world().resource<app::FrameCount>().value, 1u);
  ecs::World& render = render::render_app(app).world();
  ASSERT_TRUE(render.contains_resource<app::FrameCount>());
  EXPECT_EQ(render.resource<app::FrameCount>().value, 1u);
  app.update();
  app.update();
  EXPECT_EQ(seen_in_update, 2u);
  EXPECT_EQ(app.world().resource<app::FrameCount>().value, 3u);
  EXPECT_EQ(render.resource<app::FrameCount>().value, 3u);

  app.world().remove_resource<app::FrameCount>();
  app.update();
  EXPECT_FALSE(render.contains_resource<app::FrameCount>()) << "the copy follows the main world's";
}

TEST(FrameCount, WrapsToZeroAfterTheLargestCount) {
  app::App app;
  app.add_plugins(app::FrameCountPlugin{});
  // One more step from 4294967295 overflows the unsigned type to 0, and counting then goes on from
  // there.
  app.world().resource<app::FrameCount>().value = std::numeric_limits<std::uint32_t>::max();
  app.update();
  EXPECT_EQ(app.world().resource<app::FrameCount>().value, 0u);
  app.update();
  EXPECT_EQ(app.world().resource<app::FrameCount>().value, 1u);
}

}  // namespace
