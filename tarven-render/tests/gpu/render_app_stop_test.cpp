// Closing a render app with the real render service, headless on lavapipe: the stop
// ends the service's thread and every thread its device started.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/models.hpp"
#include "support/probe_command.hpp"
#include "support/process_threads.hpp"
#include "support/service_script.hpp"
#include "tarven_render/client/render_app.hpp"

namespace tarven_render::client {
namespace {

/// A batch rendering app, as the batch front starts it, without buffer export.
options::AppOptions batch_options() {
  options::AppOptions options;
  options.headless = true;
  options.interactive = false;
  options.batch_outputs = true;
  return options;
}

/// The driver's threads: lavapipe's rasterisers and Mesa's shader cache writer. Others
/// are unnamed and carry the name of the thread that made them.
std::set<std::string> driver_threads() {
  std::set<std::string> driver;
  for (const std::string& thread : test::process_threads())
    if (thread.starts_with("llvmpipe-") || thread.find(":disk$") != std::string::npos) driver.insert(thread);
  return driver;
}

/// The kernel's id of the thread that applies the service's commands.
pid_t service_thread_id(RenderApp& app) {
  auto [reply, answer] = tarven_utils::channel::oneshot<pid_t>();
  app.states().require_mut<command::CommandQueue>().push(
      std::make_unique<test::Probe<pid_t>>([](app_framework::ecs::World&) { return gettid(); }, std::move(reply)));
  EXPECT_TRUE(app.sync_inner());
  auto id = answer.recv_timeout(test::kServiceLimit);
  EXPECT_TRUE(id) << "the service applied no probe";
  return id ? *id : 0;
}

bool thread_alive(pid_t id) { return std::filesystem::exists("/proc/self/task/" + std::to_string(id)); }

TEST(RenderAppStop, AStopArrivingMidFrameOnALargeBatchJoinsTheServiceAndItsDeviceThreads) {
  auto app = RenderApp::start(batch_options());
  ASSERT_EQ(app->launch({std::nullopt, test::model_from_mjcf(test::kTwoCameraArm), 256, {}}),
            (std::expected<void, RenderError>{}));
  const pid_t service = service_thread_id(*app);
  ASSERT_TRUE(thread_alive(service));
  EXPECT_FALSE(driver_threads().empty()) << "no driver thread to watch";
  // Two frames of 256 worlds seen by two cameras each: Exit arrives while they draw.
  ASSERT_TRUE(app->sync_inner());
  ASSERT_TRUE(app->sync_inner());
  app->close();
  EXPECT_TRUE(app->runner().is_finished()) << "close returned before the service's thread ended";
  EXPECT_FALSE(thread_alive(service)) << "the service's thread was not joined";
  EXPECT_EQ(driver_threads(), std::set<std::string>{}) << "driver threads alive after close";
  app.reset();
}

}  // namespace
}  // namespace tarven_render::client
