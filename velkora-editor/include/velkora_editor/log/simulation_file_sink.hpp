#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>

#include "tarven_log/sink/log_sink.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "velkora_editor/log/simulation_log_reporter.hpp"

namespace velkora_editor::log {

struct SimulationLogShutdown {};
using SimulationLogCommand = std::variant<tarven_log::sink::LogRecord, SimulationLogShutdown>;

/// The log sink of one simulation.log generation: hands each record to the writer
/// thread without waiting. A full channel drops the record and raises `dropped`.
class SimulationFileSink final : public tarven_log::sink::LogSink {
public:
  SimulationFileSink(tarven_utils::channel::Sender<SimulationLogCommand> commands, std::shared_ptr<SimulationLogReporter> reporter,
                     std::shared_ptr<std::atomic<bool>> dropped);

  void on_record(const tarven_log::sink::LogRecord& record) override;

  std::uint64_t add_panel(const std::shared_ptr<PanelQueue>& queue) { return reporter_->add_panel(queue); }
  void remove_panel(std::uint64_t panel) { reporter_->remove_panel(panel); }
  SimulationLogReporter& reporter() const { return *reporter_; }

  /// Sets the closed mark, then waits until no `on_record` call is in progress, so
  /// nothing is sent after it returns.
  void close();

  /// Sends Shutdown, waiting for a slot. Fails when the writer is gone.
  std::expected<void, tarven_utils::channel::SendError<SimulationLogCommand>> send_shutdown() { return commands_.send(SimulationLogShutdown{}); }

  /// Whether a send found the writer gone since the last call.
  bool take_disconnected() { return disconnected_.exchange(false); }

private:
  static constexpr std::uint64_t CLOSED = std::uint64_t{1} << 63;

  /// Counts one `on_record` call out; wakes `close` when it was the last one.
  void leave();

  tarven_utils::channel::Sender<SimulationLogCommand> commands_;
  std::shared_ptr<SimulationLogReporter> reporter_;
  std::shared_ptr<std::atomic<bool>> dropped_;
  std::atomic<std::uint64_t> in_flight_{0};  ///< calls in progress; the top bit is the closed mark
  std::mutex idle_mutex_;
  std::condition_variable idle_;
  std::atomic<bool> disconnected_{false};
};

}  // namespace velkora_editor::log
