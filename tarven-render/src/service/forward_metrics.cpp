/*
 * Copies the latest diagnostic values into the profiler's metric queue as pairs of path and value,
 * and pushes nothing while the profiler is disabled.
 */
#include "app_framework/app/frame_time_diagnostics.hpp"
#include "service_frame.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarven_render::service {

void forward_metrics(app_framework::ecs::World& world) {
  const auto& store = world.resource<app_framework::app::DiagnosticsStore>();
  if (!velkora_profiler::runtime_state::PROFILER().enabled) return;
  auto& metrics = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  // A diagnostic without a value yet is skipped rather than reported as zero.
  for (const auto& [path, diagnostic] : store.diagnostics)
    if (const std::optional<double> latest = diagnostic.value()) metrics.force_push({path, *latest});
}

}  // namespace tarven_render::service
