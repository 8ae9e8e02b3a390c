#include "tarven_log/sink/sink_router.hpp"

#include <atomic>
#include <cstdio>

namespace tarven_log::sink {

namespace {

/// True while this thread delivers an event to sinks: an event raised meanwhile (from
/// inside a sink, say) must not reach the sinks again.
constinit thread_local bool IN_SINK_CALLBACK = false;

/// Set once the first exception escaping a sink has been reported.
constinit std::atomic<bool> REPORTED_SINK_PANIC{false};

/// Clears the delivery flag on every way out.
struct DeliveryScope {
  DeliveryScope() { IN_SINK_CALLBACK = true; }
  ~DeliveryScope() { IN_SINK_CALLBACK = false; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

void report_sink_failure() {
  if (!REPORTED_SINK_PANIC.exchange(true)) {
    std::fputs("tarven-log suppressed a panic from a LogSink callback\n", stderr);
  }
}

}  // namespace

SinkRouter::SinkRouter() : registry_(std::make_shared<SinkRegistry>()) {}

SinkGuard SinkRouter::register_sink(std::shared_ptr<LogSink> sink) {
  const std::uint64_t id = registry_->insert(std::move(sink));
  return SinkGuard(id, registry_);
}

void SinkRouter::on_event(const Event& event) {
  if (IN_SINK_CALLBACK) return;
  const DeliveryScope scope;
  const auto sinks = registry_->snapshot();
  if (sinks.empty()) return;
  const LogRecord record = LogRecord::from_event(event);
  for (const auto& sink : sinks) {
    try {
      sink->on_record(record);
    } catch (...) {
      report_sink_failure();
    }
  }
}

}  // namespace tarven_log::sink
