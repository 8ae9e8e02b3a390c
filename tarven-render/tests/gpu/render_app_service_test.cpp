// The render client with the real render service, headless on lavapipe.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/probe_command.hpp"
#include "tarven_render/client/render_app.hpp"

namespace tarven_render::client {
namespace {

using namespace std::chrono_literals;

TEST(RenderAppWithItsService, AHeadlessClientsFramesReachTheServiceThreadUntilClose) {
  options::AppOptions options;
  options.headless = true;
  auto app = RenderApp::start(options);

  // The second frame shows that the service keeps running after it has applied the first.
  for (int frame = 0; frame < 2; ++frame) {
    auto [reply, answer] = tarven_utils::channel::oneshot<std::thread::id>();
    // Pushed before the sync, which is what carries the queue to the service.
    app->states().require_mut<command::CommandQueue>().push(std::make_unique<test::Probe<std::thread::id>>(
        [](app_framework::ecs::World&) { return std::this_thread::get_id(); }, std::move(reply)));
    ASSERT_TRUE(app->sync_inner());
    // The limit turns a service that never answers into a failed test instead of a hang.
    auto applied_on = answer.recv_timeout(60s);
    ASSERT_TRUE(applied_on) << "frame " << frame << " not applied";
    EXPECT_NE(*applied_on, std::this_thread::get_id());
  }

  app->close();
  EXPECT_TRUE(app->runner().is_finished());
  // After close a sync reports Closed as an error value.
  EXPECT_EQ(app->sync_inner(), std::unexpected(RenderError{RenderError::Closed{}}));
}

}  // namespace
}  // namespace tarven_render::client
