#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "tarven_log/runtime/log_controller.hpp"
#include "tarven_log/sink/sink_guard.hpp"
#include "velkora_editor/log/byte_writer.hpp"
#include "velkora_editor/log/simulation_file_sink.hpp"

namespace velkora_editor::log {

inline constexpr std::size_t SIMULATION_LOG_CHANNEL_SLOTS = 1024;
inline constexpr std::size_t SIMULATION_LOG_BUFFER_BYTES = 65536;
inline constexpr const char* SIMULATION_LOG_THREAD = "tarven-simulation-log";

/// One run of the writer thread over one open file, from `start` to `shutdown`.
class SimulationLogGeneration {
public:
  /// Starts the writer thread over `writer`; the thread's error if it cannot start.
  static std::expected<SimulationLogGeneration, std::error_code> start(std::unique_ptr<ByteWriter> writer);

  SimulationLogGeneration(SimulationLogGeneration&&) noexcept = default;
  SimulationLogGeneration& operator=(SimulationLogGeneration&&) = delete;
  ~SimulationLogGeneration() { shutdown(); }

  /// Registers the sink with `controller`, replacing an earlier registration.
  void register_with(tarven_log::runtime::LogController& controller);

  /// Unregisters the sink, waits for records in delivery, sends Shutdown and joins the
  /// writer, which flushes and closes the file. Does nothing the second time.
  void shutdown();

  const std::shared_ptr<SimulationFileSink>& sink() const { return sink_; }

private:
  SimulationLogGeneration(std::shared_ptr<SimulationFileSink> sink, std::thread writer,
                          std::shared_ptr<std::atomic<bool>> panicked);

  std::shared_ptr<SimulationFileSink> sink_;
  std::thread writer_;
  std::shared_ptr<std::atomic<bool>> panicked_;
  std::optional<tarven_log::sink::SinkGuard> registration_;
};

}  // namespace velkora_editor::log
