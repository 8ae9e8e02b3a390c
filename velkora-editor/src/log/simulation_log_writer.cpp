/*
 * Moves log records from a channel through a buffer to a byte writer, on one thread. Failures and
 * dropped records go to the reporter, and the loop outlives a failed write.
 */
#include "simulation_log_writer.hpp"

#include <optional>

#include "velkora_editor/log/simulation_log_generation.hpp"
#include "velkora_editor/log/simulation_log_line.hpp"

namespace velkora_editor::log {

void run_simulation_log_writer(tarven_utils::channel::Receiver<SimulationLogCommand> commands, SimulationLogReporter& reporter,
                               std::atomic<bool>& dropped, std::unique_ptr<ByteWriter> writer) {
  BufferedWriter out(std::move(writer), SIMULATION_LOG_BUFFER_BYTES);
  // Once false it stays false: commands are still received, so the channel keeps draining and
  // overflow is still reported, but no line is written.
  bool healthy = true;
  bool unflushed = false;
  const auto check_overflow = [&] {
    // Reading and clearing are one step, so a drop flagged in between is not lost.
    if (dropped.exchange(false)) reporter.report_overflow_once();
  };
  // Between records a failure to hand the buffer on is a failed write of those records;
  // the file's own flush fails as a flush.
  const auto flush_written = [&] {
    unflushed = false;
    if (auto written = out.write_buffer(); !written) {
      reporter.report_writer_error("write", written.error());
      healthy = false;
    } else if (auto flushed = out.flush(); !flushed) {
      reporter.report_writer_error("flush", flushed.error());
      healthy = false;
    }
  };

  for (;;) {
    std::optional<SimulationLogCommand> command;
    // Trying first reveals an empty channel, the moment to flush before recv blocks.
    if (auto ready = commands.try_recv()) {
      command = std::move(*ready);
    } else {
      if (healthy && unflushed) flush_written();
      if (auto waited = commands.recv()) command = std::move(*waited);
    }
    // No command here means that recv gave none because the senders are gone.
    if (!command || std::holds_alternative<SimulationLogShutdown>(*command)) break;

    const auto& record = std::get<tarven_log::sink::LogRecord>(*command);
    if (healthy) {
      if (auto written = out.write(simulation_log_line(record)); !written) {
        reporter.report_writer_error("write", written.error());
        healthy = false;
      } else {
        unflushed = true;
        if (record.level == tarven_log::Level::Error) flush_written();
      }
    }
    check_overflow();
  }
  // Catches a drop flagged since the last record's check.
  check_overflow();
  if (!healthy) return;
  if (auto flushed = out.flush(); !flushed) reporter.report_writer_error("flush", flushed.error());
}

}  // namespace velkora_editor::log
