/*
 * Connects the application's logging to the log panel. With a log controller, a sink feeds the
 * panel's queue and a lease on the simulation log is tried; without one, the queue gets a warning
 * record instead.
 */
#include "tarven_log/runtime/initialize.hpp"
#include "velkora_editor/log/log_panel.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor::log {

void CustomLogPlugin::build(app_framework::app::App& app) {
  auto queue = std::make_shared<PanelQueue>(capacity_);
  AppLogResource resource{queue, std::nullopt, std::nullopt};
  if (auto* controller = tarven_log::runtime::controller()) {
    resource.sink_guard.emplace(controller->register_sink(std::make_shared<QueueSink>(queue)));
    // A failed acquire leaves the lease empty and the panel still works.
    if (auto lease = SimulationLogLease::acquire(*controller, queue)) resource.lease.emplace(std::move(*lease));
  } else {
    queue->force_push(tarven_log::sink::LogRecord::synthetic(tarven_log::Level::Warn, std::string(LOG_TARGET),
                                                             EXTERNALLY_OWNED_LOGGING));
  }
  view::register_view<LogPanel>(app);
  app.world().insert_resource(std::move(resource));
}

}  // namespace velkora_editor::log
