// `TarvenApp::run` headless on lavapipe: the order of the delegate's slots, the HUD's
// need of a 2-D camera and the logging notices (in child processes, as the notice is
// once per process).

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "support/scripted_delegate.hpp"
#include "tarven_log_testing/child_test.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/event/panic_event.hpp"

namespace tarvenapp::app {
namespace {

namespace af = app_framework;
using tarvenapp_test::DelegateScript;

AppSettings headless() {
  AppSettings settings;
  settings.headless = true;
  return settings;
}

TEST(TarvenAppRun, CallsTheDelegateInOrderAndOnPanicAfterEachPanicEvent) {
  constexpr int kFrames = 6;
  DelegateScript script;
  script.frames = kFrames;
  bool res_absent_at_configure = false, setup_scene_taken = false, gui_camera_at_setup = false;
  af::render::RenderDevice* device = nullptr;
  std::vector<std::string> validation_errors;
  script.configure = [&](af::app::App& app) {
    res_absent_at_configure = !app.world().contains_resource<AppDelegateRes>();
    device = af::render::find_render_device(af::render::render_app(app).world());
    // A stand-in for a tick that panics in frames 2 and 5.
    app.add_systems(af::app::Update, af::app::system("panicking_tick", [](af::ecs::Commands commands,
                                                                         af::app::Local<int> frame) {
                      if (++*frame == 2 || *frame == 5) event::queue_panic_event(commands);
                    }));
  };
  script.setup = [&](af::ecs::World& world) {
    setup_scene_taken = !world.contains_resource<SetupScene>();
    gui_camera_at_setup = af::ecs::query<af::ecs::Entity, af::ecs::With<af::render::Camera>>(world).count() == 1;
  };
  // The device the run made, checked before the run drops it.
  script.update = [&](af::ecs::World&, int frame) {
    if (frame == kFrames && device) validation_errors = device->take_validation_errors();
  };
  const auto calls = script.calls;
  TarvenApp(headless(), tarvenapp_test::scripted(std::move(script))).run();

  EXPECT_NE(device, nullptr);
  EXPECT_TRUE(validation_errors.empty()) << validation_errors.front();
  EXPECT_TRUE(res_absent_at_configure);
  EXPECT_TRUE(setup_scene_taken);
  EXPECT_TRUE(gui_camera_at_setup);
  ASSERT_GE(calls->size(), 2U);
  EXPECT_EQ((*calls)[0], "configure");
  EXPECT_EQ((*calls)[1], "setup");
  EXPECT_EQ(std::ranges::count(*calls, "configure"), 1);
  EXPECT_EQ(std::ranges::count(*calls, "setup"), 1);
  EXPECT_EQ(std::ranges::count(*calls, "update"), kFrames);
  EXPECT_EQ(std::ranges::count(*calls, "panic"), 2);
  // Each panic lands in its frame: after the 2nd and the 5th update began, before the next.
  std::vector<long> updates_before_panic;
  for (auto at = calls->begin(); at != calls->end(); ++at)
    if (*at == "panic") updates_before_panic.push_back(std::count(calls->begin(), at, "update"));
  EXPECT_EQ(updates_before_panic, (std::vector<long>{2, 5}));
}

TEST(TarvenAppRun, WithoutTheGuiCameraTheHudFaults) {
  AppSettings settings = headless();
  settings.setup_scene.gui_camera = false;
  DelegateScript script;
  const auto calls = script.calls;
  try {
    TarvenApp(std::move(settings), tarvenapp_test::scripted(std::move(script))).run();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "No camera found for hud text");
  }
  EXPECT_EQ(std::ranges::count(*calls, "update"), 0);
}

/// Two headless runs of one frame each, the first at `first_level`.
void run_twice(tarven_log::Level first_level = tarven_log::Level::Info) {
  for (int run = 0; run < 2; ++run) {
    AppSettings settings = headless();
    if (run == 0) settings.log_level = first_level;
    TarvenApp(std::move(settings), tarvenapp_test::scripted(DelegateScript{})).run();
  }
}

// The children of LoggingNotice: run only when it asks for them.
TEST(DISABLED_LoggingChild, HostLoggerFirst) {
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("host", std::make_shared<spdlog::sinks::null_sink_mt>()));
  run_twice();
}

TEST(DISABLED_LoggingChild, OwnLogging) { run_twice(); }

// A base level outside trace..error makes the one set-up of the process fail.
TEST(DISABLED_LoggingChild, FailedSetUp) { run_twice(static_cast<tarven_log::Level>(9)); }

/// What the child test `name` printed on standard error; fails the test when it failed.
std::string child_stderr(const std::string& name) {
  const tarven_log_testing::ChildRun run = tarven_log_testing::run_child_test("DISABLED_LoggingChild." + name);
  EXPECT_EQ(run.code, 0) << name << " failed:\n" << run.printed;
  return run.printed;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(LoggingNotice, IsPrintedAtMostOncePerProcess) {
  const std::string external =
      "tarvenapp: global logging is externally owned; process controls and live log sinks are unavailable\n";
  const std::string failed =
      "tarvenapp: failed to initialize process logging: invalid base log level: invalid filter directive\n";
  struct Case {
    const char* child;
    std::size_t external, failed, any;
  };
  for (const Case& c : {Case{"HostLoggerFirst", 1, 0, 1}, Case{"OwnLogging", 0, 0, 0}, Case{"FailedSetUp", 0, 1, 1}}) {
    const std::string printed = child_stderr(c.child);
    EXPECT_EQ(occurrences(printed, external), c.external) << c.child << ":\n" << printed;
    EXPECT_EQ(occurrences(printed, failed), c.failed) << c.child << ":\n" << printed;
    EXPECT_EQ(occurrences(printed, "tarvenapp: "), c.any) << c.child << ":\n" << printed;
  }
}

}  // namespace
}  // namespace tarvenapp::app
