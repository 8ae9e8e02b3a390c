#pragma once

// The engine's standard plug-in group as this application runs it, and the headless
// loop's pace.

#include <chrono>
#include <cstdint>
#include <optional>

#include "app_framework/app/plugin_group.hpp"
#include "tarvenapp/app/app_settings.hpp"

namespace tarvenapp::app {

/// The standard group changed by `settings`: a 1280 × 720 primary window titled `title`
/// (Fifo with vsync, else AutoNoVsync), or headless no window, no shell and no exit on
/// closed windows; a render device of the default creation settings; no asset meta files and asset paths outside the asset folder; no
/// default deferred lighting and no engine anti-aliasing (the toolkit replaces both);
/// with a window the identity plug-in right before the shell, which runs on any thread
/// (without the Ctrl-C handler) when `run_on_any_thread` asks.
app_framework::app::PluginGroupBuilder engine_plugins(const AppSettings& settings);

/// The headless loop's wait between update starts: 1/`fps` seconds, or 10 µs without
/// `fps` (an `fps` of 0 counts as none).
std::chrono::nanoseconds headless_wait(std::optional<std::uint32_t> fps);

}  // namespace tarvenapp::app
