#pragma once

#include <expected>
#include <memory>
#include <mutex>

#include "tarven_log/config/filter_config.hpp"
#include "tarven_log/filter/reloadable_filter.hpp"
#include "tarven_log/level.hpp"
#include "tarven_log/runtime/control_error.hpp"
#include "tarven_log/sink/sink_router.hpp"

namespace tarven_log::runtime {

/// Control over the running process logger: its base level and its sinks.
class LogController {
public:
  /// `filter` is the filter layer of the installed subscriber and `sinks` a second
  /// handle on the registry of its sink router.
  LogController(config::FilterConfig config, std::weak_ptr<filter::ReloadableFilter> filter,
                sink::SinkRouter sinks, Level base_level);

  /// Rebuilds the filter with `level` as the base level and swaps it into the running
  /// subscriber; calls are serialised. Fails with the filter's message, or with
  /// "failed to reload process log filter: {}" when the subscriber is gone. The stored
  /// base level changes only on success.
  std::expected<void, ControlError> set_base_level(Level level);

  sink::SinkGuard register_sink(std::shared_ptr<sink::LogSink> sink);

  Level base_level() const;

private:
  const config::FilterConfig config_;
  const std::weak_ptr<filter::ReloadableFilter> filter_;
  sink::SinkRouter sinks_;
  mutable std::mutex base_level_mutex_;
  Level base_level_;
};

}  // namespace tarven_log::runtime
