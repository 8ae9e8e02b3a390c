#pragma once

#include <chrono>

#include "render_toolkit/ui/profiler/draw_cache.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"

namespace render_toolkit::ui::profiler {

/// The window "Profiler": "Clear", "Config", then each group's toggle and plot, the
/// samples' times relative to `now`. Closing it clears `config.open`.
void profiler_window(ProfilerConfig& config, DrawCache& cache, std::chrono::steady_clock::time_point now);

/// The window "Profiler Config" while `config.config_target` names a group; a target
/// past the groups clears it. Closing it clears the target.
void config_window(ProfilerConfig& config, DrawCache& cache);

}  // namespace render_toolkit::ui::profiler
