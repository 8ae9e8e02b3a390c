/*
 * Hooks the profiler windows into the app. build prepares the metrics queue and the resources, and
 * registers profiler_ui_stats, which moves queued metrics into the DrawCache and then draws both
 * windows from it.
 */
#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"

#include <imgui.h>

#include <chrono>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "profiler_windows.hpp"
#include "tarven_log/log.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace render_toolkit::ui::profiler {

namespace af = app_framework;

void UiProfilerPlugin::build(af::app::App& app) {
  velkora_profiler::custom_metrics::enable::get_or_init_metrics_cache(METRIC_QUEUE_CAPACITY);
  af::app::add_plugin_if_not(app, af::gui::GuiPlugin{});
  app.init_resource<DrawCache>();
  app.init_resource<ProfilerConfig>();
  // The resources exist either way; with the profiler disabled just the drawing system is left
  // out.
  if (velkora_profiler::runtime_state::PROFILER().enabled) {
    app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("profiler_ui_stats", profiler_ui_stats));
  }
}

void profiler_ui_stats(af::ecs::World& world) {
  ProfilerConfig& config = af::ecs::named_resource<ProfilerConfig>(world);
  // Leaving here also leaves the queue undrained, so metrics are not moved to the cache while the
  // window is closed.
  if (!config.open) return;
  const auto contexts =
      af::ecs::query<af::ecs::Entity, af::ecs::With<af::gui::GuiContext>, af::ecs::With<af::gui::PrimaryGuiContext>>(world)
          .entities();
  // The windows draw into ImGui's current context, so one must be set, and exactly one primary
  // context entity must exist.
  if (contexts.size() != 1 || ImGui::GetCurrentContext() == nullptr) {
    TARVEN_LOG_ERROR("render_toolkit::ui::profiler", "failed to get the primary GUI context");
    return;
  }
  DrawCache& cache = af::ecs::named_resource<DrawCache>(world);
  auto& queue = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  while (auto metric = queue.pop()) cache.push(metric->name, {metric->value, metric->timestamp});
  // The clock is read after the draining, so samples taken before it get ages at or below zero.
  // Drawing this window first lets a click on "Config" open the other one in the same frame.
  profiler_window(config, cache, std::chrono::steady_clock::now());
  config_window(config, cache);
}

}  // namespace render_toolkit::ui::profiler
