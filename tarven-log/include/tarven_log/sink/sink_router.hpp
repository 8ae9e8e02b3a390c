#pragma once

#include <memory>

#include "tarven_log/layer.hpp"
#include "tarven_log/sink/log_sink.hpp"
#include "tarven_log/sink/sink_guard.hpp"
#include "tarven_log/sink/sink_registry.hpp"

namespace tarven_log::sink {

/// The layer that hands every recorded event to the registered sinks. Copies share one
/// registry.
class SinkRouter final : public Layer {
public:
  /// A router over a new, empty registry.
  SinkRouter();

  SinkGuard register_sink(std::shared_ptr<LogSink> sink);

  /// Delivery: one `LogRecord` per event, shared by every sink of a snapshot of the
  /// registry. An event raised on a thread that is already delivering (e.g. from inside
  /// a sink) reaches no sink. An exception from a sink is swallowed, the other sinks are
  /// still called, and the first one in the process is reported on stderr with
  /// "tarven-log suppressed a panic from a LogSink callback".
  void on_event(const Event& event) override;

private:
  std::shared_ptr<SinkRegistry> registry_;
};

}  // namespace tarven_log::sink
