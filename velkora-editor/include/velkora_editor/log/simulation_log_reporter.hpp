#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "tarven_log/level.hpp"
#include "tarven_log/sink/log_record.hpp"
#include "velkora_profiler/bounded_queue.hpp"

namespace velkora_editor::log {

/// The records waiting for one Log panel; the newest are kept when it is full.
using PanelQueue = velkora_profiler::BoundedQueue<tarven_log::sink::LogRecord>;

/// The target of the records the editor's log machinery makes itself.
inline constexpr std::string_view LOG_TARGET = "velkora_editor::log";

/// The file's name; simulation_log_path.hpp says in which folder.
inline constexpr std::string_view SIMULATION_LOG_FILE = "simulation.log";

/// Writes `text` and a line feed to standard error under its lock; a failure is ignored.
void write_direct_stderr(std::string_view text);

/// Tells every Log panel of one file generation, and standard error, about problems of
/// the file. Never logs: a report must not feed back into the writer that failed.
class SimulationLogReporter {
public:
  std::uint64_t add_panel(const std::shared_ptr<PanelQueue>& queue);
  void remove_panel(std::uint64_t panel);

  /// A synthetic record of `level` and `message` into every live panel, then the
  /// message on standard error.
  void report(tarven_log::Level level, std::string_view message);

  /// "failed to {operation} simulation.log: {error}" at Error, the first error of the
  /// generation only.
  void report_writer_error(std::string_view operation, const std::error_code& error);

  /// Reports the Error `message` unless an error of this generation was reported.
  void report_error_once(std::string_view message);

  /// Reports the overflow warning unless it was reported in this generation.
  void report_overflow_once();

private:
  mutable std::shared_mutex panels_lock_;
  std::unordered_map<std::uint64_t, std::weak_ptr<PanelQueue>> panels_;
  std::atomic<std::uint64_t> next_panel_{0};
  std::atomic<bool> error_reported_{false};
  std::atomic<bool> overflow_reported_{false};
};

}  // namespace velkora_editor::log
