#pragma once

#include <string>

#include "tarven_log/event.hpp"

namespace tarven_log::sink {

/// Collects an event's fields into the two texts of a `LogRecord`: the `message` field
/// as its text, every other field appended to `fields` as "name = value".
struct RecordVisitor {
  std::string message;
  std::string fields;

  void visit(const Field& field);
};

}  // namespace tarven_log::sink
