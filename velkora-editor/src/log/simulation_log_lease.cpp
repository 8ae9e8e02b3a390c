/*
 * Shares one simulation log writer among all who ask for it in the process. The first lease opens
 * the file and starts a generation, later ones join it, and the last to go shuts it down. A
 * coordinator holds the phase (idle, active or shutting down) under a mutex, with a condition
 * variable for those who must wait. Each lease also adds its panel queue to the sink and removes
 * it at the end.
 */
#include "velkora_editor/log/simulation_log_lease.hpp"

#include <atomic>
#include <cerrno>
#include <string>

#include <fmt/format.h>
#include <sys/stat.h>

#include "velkora_editor/log/simulation_log_path.hpp"

namespace velkora_editor::log {
namespace {

// Each kind of start-up failure reaches standard error once per process; the panels
// get it every time.
std::atomic<bool> OPEN_FAILURE_REPORTED{false};
std::atomic<bool> START_FAILURE_REPORTED{false};

void report_start_failure(const std::shared_ptr<PanelQueue>& panel, std::atomic<bool>& reported,
                          const std::string& message) {
  panel->force_push(
      tarven_log::sink::LogRecord::synthetic(tarven_log::Level::Error, std::string(LOG_TARGET), message));
  // exchange returns the old value, so just one caller sees false, even if several threads fail at
  // once.
  if (!reported.exchange(true)) write_direct_stderr(message);
}

/// Makes the missing folders of `folder`, for the owner alone (as XDG asks of the state
/// folder, which a first run often has to make).
std::error_code make_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    // For /a/b/c this tries /, /a, /a/b and /a/b/c in turn. A folder that exists is passed over
    // with its permissions unchanged.
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::system_category()};
  }
  return {};
}

/// The file where `simulation_log_path_from_environment` puts it, opened for appending;
/// the text of what failed.
std::expected<std::unique_ptr<ByteWriter>, std::string> open_simulation_log() {
  const auto path = simulation_log_path_from_environment();
  if (!path) return std::unexpected(path.error());
  // A bare file name has no parent, so there is nothing to create.
  if (path->has_parent_path()) {
    if (const std::error_code error = make_private_folders(path->parent_path())) {
      return std::unexpected(fmt::format("{}: {}", path->parent_path().string(), error.message()));
    }
  }
  auto file = open_append(path->string());
  if (!file) return std::unexpected(file.error().message());
  return std::move(*file);
}

}  // namespace

// Built on the first call. Leases hold shared ownership, so the coordinator outlives each of them,
// even during static destruction at exit.
const std::shared_ptr<SimulationLogCoordinator>& SIMULATION_LOG_COORDINATOR() {
  static const auto coordinator = std::make_shared<SimulationLogCoordinator>();
  return coordinator;
}

std::optional<SimulationLogLease> SimulationLogLease::acquire(tarven_log::runtime::LogController& controller,
                                                              const std::shared_ptr<PanelQueue>& panel) {
  const auto& coordinator = SIMULATION_LOG_COORDINATOR();
  std::unique_lock lock(coordinator->mutex);
  // Waits out a shutdown in progress, so a new writer does not open the file while the old one is
  // still finishing.
  coordinator->changed.wait(
      lock, [&] { return !std::holds_alternative<SimulationLogCoordinator::ShuttingDown>(coordinator->phase); });

  if (auto* active = std::get_if<SimulationLogCoordinator::Active>(&coordinator->phase)) {
    // A running generation is reused: a second panel raises the count from 1 to 2, and neither the
    // file nor the controller is touched.
    ++active->leases;
    const auto& sink = active->generation.sink();
    return SimulationLogLease(coordinator, sink, active->number, sink->add_panel(panel));
  }

  // The mutex stays held from here until the phase is set, so two callers cannot both start a
  // writer. On failure the phase is unchanged and a later acquire tries again.
  auto file = open_simulation_log();
  if (!file) {
    report_start_failure(panel, OPEN_FAILURE_REPORTED,
                         fmt::format("failed to open {}: {}", SIMULATION_LOG_FILE, file.error()));
    return std::nullopt;
  }
  auto generation = SimulationLogGeneration::start(std::move(*file));
  if (!generation) {
    report_start_failure(
        panel, START_FAILURE_REPORTED,
        fmt::format("failed to start {} writer thread: {}", SIMULATION_LOG_FILE, generation.error().message()));
    return std::nullopt;
  }
  const std::uint64_t number = coordinator->next_generation++;
  auto sink = generation->sink();
  // The panel is added before the sink is registered, so it is in place when the first record
  // arrives.
  const std::uint64_t panel_number = sink->add_panel(panel);
  generation->register_with(controller);
  coordinator->phase.emplace<SimulationLogCoordinator::Active>(
      SimulationLogCoordinator::Active{std::move(*generation), number, 1});
  return SimulationLogLease(coordinator, std::move(sink), number, panel_number);
}

SimulationLogLease::SimulationLogLease(std::shared_ptr<SimulationLogCoordinator> coordinator,
                                       std::shared_ptr<SimulationFileSink> sink, std::uint64_t generation,
                                       std::uint64_t panel)
    : coordinator_(std::move(coordinator)), sink_(std::move(sink)), generation_(generation), panel_(panel) {}

// Moving empties other.sink_, and an empty sink is how the destructor knows that there is nothing
// to release.
SimulationLogLease::SimulationLogLease(SimulationLogLease&& other) noexcept
    : coordinator_(std::move(other.coordinator_)),
      sink_(std::move(other.sink_)),
      generation_(other.generation_),
      panel_(other.panel_) {}

SimulationLogLease& SimulationLogLease::operator=(SimulationLogLease&& other) noexcept {
  // Self-assignment must stop here, or the block below would release the lease. That block moves
  // the old lease into a temporary, whose destructor gives it back before the new values are
  // taken.
  if (this == &other) return *this;
  { const SimulationLogLease released(std::move(*this)); }
  coordinator_ = std::move(other.coordinator_);
  sink_ = std::move(other.sink_);
  generation_ = other.generation_;
  panel_ = other.panel_;
  return *this;
}

SimulationLogLease::~SimulationLogLease() {
  if (!sink_) return;
  std::unique_lock lock(coordinator_->mutex);
  auto* active = std::get_if<SimulationLogCoordinator::Active>(&coordinator_->phase);
  // This lease's generation is no longer the active one, so the count is not its to change and
  // only the panel is removed.
  if (active == nullptr || active->number != generation_) {
    sink_->remove_panel(panel_);
    return;
  }
  if (active->leases > 1) {
    // Others still use the generation: 2 leases become 1 and the writer keeps running.
    --active->leases;
    lock.unlock();
    sink_->remove_panel(panel_);
    return;
  }
  // The last lease: shut the generation down outside the lock; acquirers wait meanwhile.
  SimulationLogGeneration generation = std::move(active->generation);
  // Set before unlocking, so that acquirers wait instead of joining a generation that is ending.
  coordinator_->phase = SimulationLogCoordinator::ShuttingDown{generation_};
  lock.unlock();
  // Joins the writer thread, which can take a while.
  generation.shutdown();
  // Comes after the shutdown, so the panel is still attached to the sink while errors from it are
  // reported.
  sink_->remove_panel(panel_);
  lock.lock();
  // The lock was released meanwhile, so the phase is checked again and set to idle only if it
  // still belongs to this generation.
  if (const auto* shutting = std::get_if<SimulationLogCoordinator::ShuttingDown>(&coordinator_->phase);
      shutting != nullptr && shutting->number == generation_) {
    coordinator_->phase = SimulationLogCoordinator::Idle{};
  }
  lock.unlock();
  // Wakes all waiting acquirers: the first to get the mutex starts a new generation and the others
  // join it.
  coordinator_->changed.notify_all();
}

}  // namespace velkora_editor::log
