#pragma once

#include <string>

#include "tarven_log/sink/log_record.hpp"

namespace velkora_editor::log {

/// One line of simulation.log:
///   "{seconds}.{millis:03} {level:>5} {target}: {message}[ {fields}]\n"
/// with the time since the Unix epoch (0.000 for a time before it).
std::string simulation_log_line(const tarven_log::sink::LogRecord& record);

}  // namespace velkora_editor::log
