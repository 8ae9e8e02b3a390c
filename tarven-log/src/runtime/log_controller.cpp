/*
 * Changes the base level of the running filter and registers sinks, through the slot and the
 * router it shares with the subscriber stack. A new level means a filter rebuilt from the saved
 * config.
 */
#include "tarven_log/runtime/log_controller.hpp"

#include "tarven_log/filter/build_filter.hpp"

namespace tarven_log::runtime {

LogController::LogController(config::FilterConfig config, std::weak_ptr<filter::ReloadableFilter> filter,
                             sink::SinkRouter sinks, Level base_level)
    : config_(std::move(config)), filter_(std::move(filter)), sinks_(std::move(sinks)), base_level_(base_level) {}

std::expected<void, ControlError> LogController::set_base_level(Level level) {
  // Held from the rebuild to the store, so two callers cannot leave one's filter with the other's
  // level.
  const std::lock_guard lock(base_level_mutex_);
  auto rebuilt = filter::build_filter(config_, level);
  // An early return here or below leaves the old filter and level in force.
  if (!rebuilt) return std::unexpected(ControlError(std::move(rebuilt.error())));
  const auto slot = filter_.lock();
  if (!slot) {
    return std::unexpected(ControlError("failed to reload process log filter: the subscriber no longer exists"));
  }
  slot->reload(std::move(*rebuilt));
  base_level_ = level;
  return {};
}

sink::SinkGuard LogController::register_sink(std::shared_ptr<sink::LogSink> sink) {
  return sinks_.register_sink(std::move(sink));
}

Level LogController::base_level() const {
  const std::lock_guard lock(base_level_mutex_);
  return base_level_;
}

}  // namespace tarven_log::runtime
