/*
 * Starts logging for the process and carries on if that fails or if someone else owns the logger,
 * leaving a single notice on stderr.
 */
#include "tarvenapp/app/process_logging.hpp"

#include <cstdio>
#include <variant>

#include <fmt/format.h>

#include "tarven_log/runtime/initialize.hpp"

namespace tarvenapp::app {

std::atomic<bool> REPORTED_EXTERNAL_LOGGING{false};

namespace {

void notice_once(const std::string& text) {
  // The atomic exchange lets just the first caller print, even across threads. Both notices share
  // the flag, so one silences the other.
  if (REPORTED_EXTERNAL_LOGGING.exchange(true)) return;
  std::fputs(text.c_str(), stderr);
}

}  // namespace

void initialize_process_logging(tarven_log::Level level) {
  const auto outcome = tarven_log::runtime::initialize(level);
  if (!outcome) {
    notice_once(fmt::format("tarvenapp: failed to initialize process logging: {}\n", outcome.error().message()));
    return;
  }
  if (std::holds_alternative<tarven_log::runtime::External>(*outcome))
    notice_once(
        "tarvenapp: global logging is externally owned; process controls and live log sinks are unavailable\n");
}

}  // namespace tarvenapp::app
