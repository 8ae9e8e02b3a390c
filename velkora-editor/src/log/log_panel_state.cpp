/*
 * Keeps the panel's log entries and the indices of those that pass the filter. Records drained
 * from the queue are pushed one by one, while changes to the filter or level need a refresh.
 */
#include "velkora_editor/log/log_panel_state.hpp"

#include <fmt/format.h>

namespace velkora_editor::log {

std::string panel_level_text(tarven_log::Level level) {
  return fmt::format("{:>6}", tarven_log::level_text(level));
}

std::string panel_display_text(const tarven_log::sink::LogRecord& record) {
  if (record.fields.empty()) return record.message;
  if (record.message.empty()) return record.fields;
  return fmt::format("{} {}", record.message, record.fields);
}

// The match is case-sensitive and looks at message and fields separately, so a filter that spans
// both finds nothing.
bool LogPanelState::shows(const tarven_log::sink::LogRecord& record) const {
  const bool text_matches = filter.empty() || record.message.find(filter) != std::string::npos ||
                            record.fields.find(filter) != std::string::npos;
  return text_matches && record.level >= min_level;
}

void LogPanelState::push(tarven_log::sink::LogRecord record) {
  if (entries.full()) {
    entries.pop_front();
    if (!visible.empty() && visible[0] == 0) visible.pop_front();
    // Dropping the oldest entry moves the rest down by one: visible [0, 2, 5] becomes [1, 4].
    for (std::size_t i = 0; i < visible.size(); ++i) --visible[i];
  }
  // Tests the record before it is moved away; entries.size() is the index it is about to get.
  if (shows(record)) visible.push_back(entries.size());
  PanelLogEntry entry{{}, std::move(record), {}, {}};
  entry.level_text = panel_level_text(entry.record.level);
  entry.display_text = panel_display_text(entry.record);
  entries.push_back(std::move(entry));
}

void LogPanelState::drain(PanelQueue& queue) {
  while (auto record = queue.pop()) push(std::move(*record));
}

void LogPanelState::refresh() {
  visible.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (shows(entries[i].record)) visible.push_back(i);
  }
}

void LogPanelState::clear() {
  entries.clear();
  visible.clear();
}

}  // namespace velkora_editor::log
