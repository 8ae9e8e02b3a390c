/*
 * Puts a fixed profiler configuration into the world: three groups with a single metric each.
 */
#include "tarven_render/service/setup_profiler.hpp"

namespace tarven_render::service {

namespace profiler = render_toolkit::ui::profiler;

profiler::ProfilerConfig service_profiler_config() {
  // The last argument sets the group's decimals: 2 for fps, 0 for the other two.
  auto group = [](const char* name, const char* metric, std::uint32_t decimals) {
    return profiler::GroupConfig{name, {metric}, decimals, false, false};
  };
  profiler::ProfilerConfig config;
  config.groups = {group("Perf1", "fps", 2), group("Perf2", "frame_time", 0), group("Perf3", "render_req/frame", 0)};
  return config;
}

void setup_profiler(app_framework::ecs::World& world) { world.insert_resource(service_profiler_config()); }

}  // namespace tarven_render::service
