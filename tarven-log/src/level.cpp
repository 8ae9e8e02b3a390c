/*
 * Gives each level its upper-case name, and "?" for a value outside the enumeration.
 */
#include "tarven_log/level.hpp"

namespace tarven_log {

std::string_view level_text(Level level) {
  switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
  }
  return "?";
}

}  // namespace tarven_log
