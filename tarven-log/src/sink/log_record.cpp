/*
 * Makes the records that sinks receive, from an event or from bare values. Text is copied out of
 * the event's metadata, so a record stays valid after the event is gone.
 */
#include "tarven_log/sink/log_record.hpp"

#include "tarven_log/sink/record_visitor.hpp"

namespace tarven_log::sink {

namespace {
// Keeps an absent value apart from an empty one, which becomes an empty string.
std::optional<std::string> owned(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(std::in_place, *text) : std::nullopt;
}
}  // namespace

LogRecord LogRecord::synthetic(Level level, std::string target, std::string message) {
  return LogRecord{
      .level = level,
      .target = std::move(target),
      .name = "tarven.synthetic",
      .message = std::move(message),
      .fields = {},
      .module_path = std::nullopt,
      .file = std::nullopt,
      .line = std::nullopt,
      .timestamp = std::chrono::system_clock::now(),
  };
}

// The timestamp is taken while the record is made, so it can differ slightly from the time on the
// console line.
LogRecord LogRecord::from_event(const Event& event) {
  RecordVisitor visitor;
  // All fields must be visited before the visitor's strings are moved out below.
  for (const Field& field : event.fields()) visitor.visit(field);
  const Metadata& metadata = event.metadata();
  return LogRecord{
      .level = metadata.level,
      .target = std::string(metadata.target),
      .name = std::string(metadata.name),
      .message = std::move(visitor.message),
      .fields = std::move(visitor.fields),
      .module_path = owned(metadata.module_path),
      .file = owned(metadata.file),
      .line = metadata.line,
      .timestamp = std::chrono::system_clock::now(),
  };
}

}  // namespace tarven_log::sink
