#pragma once

// What the viewer sets up once at start: the file explorer over "./assets" showing the
// model files, and the profiler's plot groups.

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace tarven_viewer::viewer {

/// Four groups with 2 decimals: "Perf" (sim_step), "Coverage" (residual_e, residual_n;
/// in scientific notation), "Iterations" (iter), "Profiler3" (broad_phase,
/// collision_detector).
render_toolkit::ui::profiler::ProfilerConfig viewer_profiler_config();

/// Roots the file explorer at the absolute "./assets", filters it to "xml", "urdf" and
/// "json" and rebuilds its tree (an empty tree when the directory is missing or cannot
/// be read); queues the insertion of `viewer_profiler_config()`.
void setup_viewer(app_framework::app::ResMut<velkora_editor::panels::FileExplorer> explorer,
                  app_framework::ecs::Commands commands);

}  // namespace tarven_viewer::viewer
