#pragma once

#include <chrono>
#include <functional>

#include "app_framework/app/app.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework_testing/hang_limit.hpp"

namespace app_framework_testing {

/// Runs window frames of `app` until `done` holds (true), or the app exits or the hang
/// limit passes (false): X events arrive a little after xdotool or the window manager
/// returns.
inline bool frames_until(app_framework::app::App& app, const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kHangLimit;
  while (std::chrono::steady_clock::now() < give_up) {
    if (app_framework::window::glfw::run_window_frame(app)) return false;
    if (done()) return true;
  }
  return false;
}

}  // namespace app_framework_testing
