#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "tarven_log/runtime/log_controller.hpp"
#include "velkora_editor/log/simulation_log_generation.hpp"

namespace velkora_editor::log {

/// Opens and closes simulation.log for the editor applications of the process: the
/// first lease opens it, the last one closes it.
class SimulationLogCoordinator {
public:
  struct Idle {};
  struct Active {
    SimulationLogGeneration generation;
    std::uint64_t number;
    std::size_t leases;
  };
  struct ShuttingDown {
    std::uint64_t number;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::variant<Idle, Active, ShuttingDown> phase;
  std::uint64_t next_generation = 0;
};

/// The process's coordinator, made on first use.
const std::shared_ptr<SimulationLogCoordinator>& SIMULATION_LOG_COORDINATOR();

/// One editor application's share of simulation.log; releasing the last lease closes
/// the file.
class SimulationLogLease {
public:
  /// Joins the open generation or opens simulation.log (where `simulation_log_path`
  /// puts it, making the missing folders) and starts one. On failure the
  /// Error record goes into `panel` (and once per process to standard error) and there
  /// is no lease.
  static std::optional<SimulationLogLease> acquire(tarven_log::runtime::LogController& controller,
                                                   const std::shared_ptr<PanelQueue>& panel);

  SimulationLogLease(SimulationLogLease&& other) noexcept;
  /// Releases this lease, then takes `other`'s.
  SimulationLogLease& operator=(SimulationLogLease&& other) noexcept;
  ~SimulationLogLease();

  const std::shared_ptr<SimulationFileSink>& sink() const { return sink_; }
  std::uint64_t generation() const { return generation_; }

private:
  SimulationLogLease(std::shared_ptr<SimulationLogCoordinator> coordinator, std::shared_ptr<SimulationFileSink> sink,
                     std::uint64_t generation, std::uint64_t panel);

  std::shared_ptr<SimulationLogCoordinator> coordinator_;
  std::shared_ptr<SimulationFileSink> sink_;  ///< null once moved from
  std::uint64_t generation_;
  std::uint64_t panel_;
};

}  // namespace velkora_editor::log
