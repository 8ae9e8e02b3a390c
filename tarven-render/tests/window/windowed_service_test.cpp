// The real render service with its window under Xvfb (no window manager), started in
// thread mode as a client starts it and driven by probe frames.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"
#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_render/service/start_inner.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
using namespace std::chrono_literals;
using platform::desktop::DesktopRunner;


// The frames a service runs show as its frame-count metric in the profiler's queue.
[[maybe_unused]] const int kProfilerOn = setenv("VELKORA_PROFILER", "1", 1);

/// The primary window's X11 id, as the service's shell sees it.
std::optional<unsigned long> primary_x11(af::ecs::World& world) {
  const auto primaries = af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).entities();
  if (primaries.size() != 1) return std::nullopt;
  return af::window::glfw::x11_window(world, primaries.front());
}

/// A windowed service on its own thread, with the frame-time diagnostics on.
struct WindowedService {
  WindowedService() {
    options::AppOptions options;
    options.render_diagnostics = true;
    runner = DesktopRunner::start(service::start_inner, std::move(channels.service), options);
  }

  template <class T>
  std::optional<T> ask(std::function<T(af::ecs::World&)> question) {
    auto [request, answer] = probe_frame<T>(std::move(question));
    if (!channels.requests.send(std::move(request))) return std::nullopt;
    auto got = answer.recv_timeout(kServiceLimit);
    return got ? std::optional<T>(std::move(*got)) : std::nullopt;
  }
  /// The window, once it is open.
  unsigned long window() {
    const auto give_up = std::chrono::steady_clock::now() + kServiceLimit;
    while (std::chrono::steady_clock::now() < give_up) {
      const auto id = ask<std::optional<unsigned long>>(primary_x11);
      if (!id) break;
      if (*id) return **id;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no window";
    return 0;
  }

  Channels channels = make_channels();
  std::unique_ptr<DesktopRunner> runner;
};

/// The frame counts the services reported since the last call.
std::vector<double> reported_frame_counts() {
  std::vector<double> counts;
  auto& metrics = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  while (auto metric = metrics.pop())
    if (metric->name == "frame_count") counts.push_back(metric->value);
  return counts;
}

TEST(WindowedService, SetsUpTheThreeProfilerGroups) {
  WindowedService service;
  const auto groups = service.ask<std::vector<std::string>>([](af::ecs::World& world) {
    std::vector<std::string> names;
    if (const auto* config = world.get_resource<render_toolkit::ui::profiler::ProfilerConfig>())
      for (const auto& group : config->groups) names.push_back(group.name);
    return names;
  });
  ASSERT_TRUE(groups);
  EXPECT_EQ(*groups, (std::vector<std::string>{"Perf1", "Perf2", "Perf3"}));
  EXPECT_NE(app_framework_testing::xdotool_output({"getwindowname", std::to_string(service.window())}).find("TarvenRender"),
            std::string::npos);
  service.runner->stop(service.channels.requests);
  EXPECT_TRUE(service.runner->is_finished());
}

TEST(WindowedService, WithItsClientGoneTheWindowKeepsDrawingUntilItIsClosed) {
  WindowedService service;
  const unsigned long window = service.window();
  service.channels.requests = make_channels().requests;  // the client is gone, without Exit
  (void)reported_frame_counts();
  // Frames go on: the reported count rises. Checked without ending the test, since
  // only the close below ends a service whose client is gone.
  std::vector<double> counts;
  const auto give_up = std::chrono::steady_clock::now() + kServiceLimit;
  while ((counts.size() < 2 || counts.back() <= counts.front()) && std::chrono::steady_clock::now() < give_up) {
    const std::vector<double> more = reported_frame_counts();
    counts.insert(counts.end(), more.begin(), more.end());
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(counts.size(), 2u) << "frames went on";
  if (counts.size() >= 2) {
    EXPECT_GT(counts.back(), counts.front());
  }
  EXPECT_FALSE(service.runner->is_finished());

  app_framework_testing::send_delete_window(window);
  EXPECT_TRUE(ends_within(*service.runner, kServiceLimit));
  EXPECT_NO_THROW(service.runner->stop(service.channels.requests)) << "a normal end";
}

TEST(WindowedService, ASecondWindowedClientAfterTheFirstClosedOpensAndSyncs) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    WindowedService service;
    EXPECT_NE(service.window(), 0u);
    EXPECT_TRUE(service.ask<bool>([](af::ecs::World&) { return true; })) << "it syncs";
    service.runner->stop(service.channels.requests);
    EXPECT_TRUE(service.runner->is_finished());
  }
}

}  // namespace
}  // namespace tarven_render::test
