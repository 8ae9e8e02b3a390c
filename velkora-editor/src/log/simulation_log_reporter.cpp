/*
 * Carries the logger's own troubles to the user, on stderr and in the queue of each live panel.
 * Panels are held weakly under a shared mutex, while two atomic flags limit error and overflow
 * reports to one each.
 */
#include "velkora_editor/log/simulation_log_reporter.hpp"

#include <cstdio>
#include <mutex>
#include <vector>

#include <fmt/format.h>

namespace velkora_editor::log {

void write_direct_stderr(std::string_view text) {
  std::FILE* err = stderr;
  // The stream stays locked across the calls, so output from another thread cannot come between
  // text and newline.
  flockfile(err);
  std::fwrite(text.data(), 1, text.size(), err);
  std::fputc('\n', err);
  std::fflush(err);
  funlockfile(err);
}

std::uint64_t SimulationLogReporter::add_panel(const std::shared_ptr<PanelQueue>& queue) {
  const std::uint64_t panel = next_panel_.fetch_add(1);
  const std::unique_lock lock(panels_lock_);
  panels_.emplace(panel, queue);
  return panel;
}

void SimulationLogReporter::remove_panel(std::uint64_t panel) {
  // Declared before the lock, so it is destroyed after the mutex is released.
  std::weak_ptr<PanelQueue> removed;
  const std::unique_lock lock(panels_lock_);
  if (auto found = panels_.find(panel); found != panels_.end()) {
    removed = std::move(found->second);
    panels_.erase(found);
  }
}

void SimulationLogReporter::report(tarven_log::Level level, std::string_view message) {
  const auto record = tarven_log::sink::LogRecord::synthetic(level, std::string(LOG_TARGET), std::string(message));
  // Strong references keep the queues alive for the pushes, which then run without the mutex.
  std::vector<std::shared_ptr<PanelQueue>> live;
  {
    const std::shared_lock lock(panels_lock_);
    for (const auto& [number, weak] : panels_) {
      if (auto queue = weak.lock()) live.push_back(std::move(queue));
    }
  }
  for (const auto& queue : live) queue->force_push(record);
  write_direct_stderr(message);
}

void SimulationLogReporter::report_writer_error(std::string_view operation, const std::error_code& error) {
  report_error_once(fmt::format("failed to {} {}: {}", operation, SIMULATION_LOG_FILE, error.message()));
}

void SimulationLogReporter::report_error_once(std::string_view message) {
  // exchange returns the old value, so of several racing threads one reports; later errors are
  // dropped, whatever their operation.
  if (!error_reported_.exchange(true)) report(tarven_log::Level::Error, message);
}

void SimulationLogReporter::report_overflow_once() {
  if (!overflow_reported_.exchange(true)) {
    report(tarven_log::Level::Warn, "simulation.log writer queue is full; dropped newest log records");
  }
}

}  // namespace velkora_editor::log
