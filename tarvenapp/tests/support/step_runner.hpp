#pragma once

// Scripted steps for tests of `TarvenApp::run` under Xvfb. The run blocks, so a test is a
// list of steps that the delegate's `on_update` works through, each waiting by frames and
// events for what the app or the X server shows before it acts. No step has a time of its
// own: one watchdog for the whole list (the hang limit) turns a hang into a failure.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/hang_limit.hpp"
#include "support/scripted_delegate.hpp"

namespace tarvenapp_test {

/// The primary window's X11 id, once the shell made it.
inline std::optional<unsigned long> primary_x11(app_framework::ecs::World& world) {
  namespace af = app_framework;
  const auto primaries = af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).entities();
  if (primaries.size() != 1) return std::nullopt;
  return af::window::glfw::x11_window(world, primaries.front());
}

struct Step {
  const char* name;
  /// When the step may act; the world and its X window.
  std::function<bool(app_framework::ecs::World&, unsigned long)> ready;
  std::function<void(app_framework::ecs::World&, unsigned long)> act;
};

/// Works through `steps` from `on_update`; ends the run when they are done, or when the
/// hang limit has passed since the first update, noting the step it waited for.
struct StepRunner {
  explicit StepRunner(std::vector<Step> steps) : steps(std::move(steps)) {}

  DelegateScript script() {
    DelegateScript script;
    script.frames = 0;
    script.update = [this](app_framework::ecs::World& world, int) { advance(world); };
    return script;
  }
  void advance(app_framework::ecs::World& world) {
    if (next == steps.size()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!started) started = now;
    if (now - *started > app_framework_testing::kHangLimit) {
      timed_out = steps[next].name;
      return finish(world);
    }
    const std::optional<unsigned long> window = primary_x11(world);
    if (!window || !steps[next].ready(world, *window)) return;
    steps[next].act(world, *window);
    if (++next == steps.size()) finish(world);
  }
  void finish(app_framework::ecs::World& world) {
    next = steps.size();
    world.resource<app_framework::ecs::Messages<app_framework::app::AppExit>>().write(
        app_framework::app::AppExit::success());
  }

  std::vector<Step> steps;
  std::size_t next = 0;
  std::optional<std::chrono::steady_clock::time_point> started;
  /// The step the run still waited for when the watchdog ended it; empty otherwise.
  std::string timed_out;
};

inline bool always(app_framework::ecs::World&, unsigned long) { return true; }

}  // namespace tarvenapp_test
