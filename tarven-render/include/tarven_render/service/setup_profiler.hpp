#pragma once

// The profiler plots of a windowed render service.

#include "app_framework/ecs/world.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"

namespace tarven_render::service {

/// Three groups, both flags off: "Perf1" plots "fps" with 2 decimals, "Perf2"
/// "frame_time" and "Perf3" "render_req/frame" with none.
render_toolkit::ui::profiler::ProfilerConfig service_profiler_config();

/// Inserts `service_profiler_config()` as the world's ProfilerConfig.
void setup_profiler(app_framework::ecs::World& world);

}  // namespace tarven_render::service
