#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tarven_log/event.hpp"
#include "tarven_log/level.hpp"

namespace tarven_log::sink {

/// An owned copy of one event, handed to every sink.
struct LogRecord {
  Level level = Level::Info;
  std::string target;
  std::string name;     ///< the call site's name
  std::string message;  ///< the `message` field, empty if there is none
  std::string fields;   ///< every other field as "name = value" (debug form), space-separated
  std::optional<std::string> module_path;
  std::optional<std::string> file;
  std::optional<std::uint32_t> line;
  std::chrono::system_clock::time_point timestamp;

  /// A record for something that did not come through the facade: name
  /// "tarven.synthetic", no fields, module path, file or line; stamped now.
  static LogRecord synthetic(Level level, std::string target, std::string message);

  /// The copy of `event`, stamped now.
  static LogRecord from_event(const Event& event);
};

}  // namespace tarven_log::sink
