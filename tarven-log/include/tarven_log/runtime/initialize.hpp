#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "tarven_log/level.hpp"
#include "tarven_log/runtime/external_owner.hpp"
#include "tarven_log/runtime/init_error.hpp"
#include "tarven_log/runtime/log_controller.hpp"

namespace tarven_log::runtime {

/// Logging was set up by us; the process controller.
struct Initialized {
  std::reference_wrapper<LogController> controller;
};

/// Someone else owns process logging; output and filtering are theirs.
struct External {
  ExternalOwner owner;
};

using InitOutcome = std::variant<Initialized, External>;

/// How the one set-up of the process ended: our controller, an outside owner, or the
/// message of a failure.
using InitState = std::variant<std::unique_ptr<LogController>, ExternalOwner, std::string>;

/// Sets process logging up on the first call (later and concurrent callers wait for
/// that) and applies `base_level`. An outside owner or a failed set-up is reported on
/// every call, and nothing else happens; a failed set-up is never retried.
std::expected<InitOutcome, InitError> initialize(Level base_level);

/// The set-up itself: reads `TARVEN_LOG`, builds the filter, the sink router and the
/// subscriber stack (filter, sinks, console on stderr), then takes spdlog's default
/// logger over with the bridge into the facade (`Logger` if the host had replaced it)
/// and installs the stack as the process-wide default subscriber (`Subscriber` if one
/// was set; the bridge stays and feeds that one). `initialize` runs it once per process.
InitState initialize_once(Level base_level);

/// The process controller once an `initialize` has finished setting logging up itself;
/// null before, or when it failed or found an outside owner.
LogController* controller();

}  // namespace tarven_log::runtime
