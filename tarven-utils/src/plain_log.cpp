#include "tarven_utils/plain_log.hpp"

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <string>

namespace tarven_utils::plain_log {

bool enabled(spdlog::level::level_enum level) {
  const auto logger = spdlog::default_logger();
  return logger && logger->should_log(level);
}

void write(spdlog::level::level_enum level, std::string_view target, std::string_view message) {
  const auto logger = spdlog::default_logger();
  if (!logger) return;
  // A logger named after the target over the same sinks: the sinks (and the bridge of
  // process logging) read the target from the record's logger name. Filtering was done
  // by the default logger already, so this one passes everything.
  spdlog::logger scoped(std::string(target), logger->sinks().begin(), logger->sinks().end());
  scoped.set_level(spdlog::level::trace);
  scoped.flush_on(logger->flush_level());
  scoped.log(spdlog::source_loc{}, level, spdlog::string_view_t(message.data(), message.size()));
}

}  // namespace tarven_utils::plain_log
