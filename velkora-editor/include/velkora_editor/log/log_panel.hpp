#pragma once

// The editor's log capture and its Log panel: CustomLogPlugin makes the panel queue,
// feeds it through a QueueSink registered with the process log controller, takes a
// simulation log lease and registers the LogPanel view kind.

#include <cstddef>
#include <memory>
#include <optional>

#include "app_framework/app/plugin.hpp"
#include "tarven_log/sink/log_sink.hpp"
#include "tarven_log/sink/sink_guard.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/log/log_panel_state.hpp"
#include "velkora_editor/log/simulation_log_lease.hpp"
#include "velkora_editor/view/view.hpp"

namespace velkora_editor::log {

/// Copies every record into the panel queue, dropping the oldest when it is full.
class QueueSink final : public tarven_log::sink::LogSink {
public:
  explicit QueueSink(std::shared_ptr<PanelQueue> queue) : queue_(std::move(queue)) {}
  void on_record(const tarven_log::sink::LogRecord& record) override { queue_->force_push(record); }

private:
  std::shared_ptr<PanelQueue> queue_;
};

struct AppLogResource {
  std::shared_ptr<PanelQueue> queue;
  std::optional<tarven_log::sink::SinkGuard> sink_guard;
  std::optional<SimulationLogLease> lease;
};

/// The message of the one record a panel gets when the host owns process logging.
inline constexpr const char* EXTERNALLY_OWNED_LOGGING = "global subscriber is externally owned; live sink unavailable";

class CustomLogPlugin final : public app_framework::app::Plugin {
public:
  explicit CustomLogPlugin(std::size_t capacity) : capacity_(capacity) {}
  /// Faults "capacity must be non-zero" for a capacity of 0.
  void build(app_framework::app::App& app) override;

private:
  std::size_t capacity_;
};

struct LogPanel final : view::View {
  static constexpr const char* identity = "builtin::log";
  static constexpr const char* default_title = "Log";
  /// The Add Panel entry "Log" and LogPanelState unless the app has one.
  void on_register(app_framework::app::App& app) const override;
  /// The panel fill over the pane, then the body inside the style's panel padding.
  void draw_raw(view::ViewDrawContext& ctx) const override;
  /// Drains the queue, then the toolbar and the rows that pass the filters. Faults
  /// naming AppLogResource or LogPanelState when one is absent.
  void draw(view::ViewDrawContext& ctx) const override;
};

}  // namespace velkora_editor::log

TARVEN_TYPE_NAME(velkora_editor::log::AppLogResource, "velkora_editor::log::AppLogResource");
TARVEN_TYPE_NAME(velkora_editor::log::CustomLogPlugin, "velkora_editor::log::CustomLogPlugin");
