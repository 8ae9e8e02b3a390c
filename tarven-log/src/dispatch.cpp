#include "tarven_log/dispatch.hpp"

#include <string>

#include <spdlog/spdlog.h>

#include "fold_warnings.hpp"
#include "spdlog_level.hpp"
#include "tarven_log/subscriber.hpp"

namespace tarven_log {

bool enabled(const Metadata& metadata) {
  if (Subscriber* subscriber = global_default()) return subscriber->enabled(metadata);
  const auto logger = spdlog::default_logger();
  return logger && logger->should_log(to_spdlog(metadata.level));
}

void dispatch(const Event& event) {
  if (fold::hold(event)) return;
  if (Subscriber* subscriber = global_default()) {
    subscriber->event(event);
    return;
  }
  const auto logger = spdlog::default_logger();
  if (!logger) return;
  // As the plain interface logs: a copy of the default logger named after the target,
  // sharing its sinks and level.
  const Metadata& metadata = event.metadata();
  const std::string file(metadata.file.value_or(""));
  const spdlog::source_loc source =
      metadata.file ? spdlog::source_loc(file.c_str(), static_cast<int>(metadata.line.value_or(0)), "")
                    : spdlog::source_loc();
  logger->clone(std::string(metadata.target))
      ->log(source, to_spdlog(metadata.level), "{}", format_fields(event));
}

}  // namespace tarven_log
