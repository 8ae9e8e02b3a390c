/*
 * Runs one writer thread together with the sink that feeds it. Starting creates the channel, the
 * shared flags and the thread; registering connects the sink to the log controller; shutdown takes
 * these apart in reverse and joins the thread.
 */
#include "velkora_editor/log/simulation_log_generation.hpp"

#include <string_view>

#include <pthread.h>

#include "simulation_log_writer.hpp"

namespace velkora_editor::log {
namespace {

// Linux keeps 15 bytes of a thread's name.
constexpr std::size_t THREAD_NAME_BYTES = 15;

void name_this_thread() {
  const std::string name(std::string_view(SIMULATION_LOG_THREAD).substr(0, THREAD_NAME_BYTES));
  pthread_setname_np(pthread_self(), name.c_str());
}

}  // namespace

std::expected<SimulationLogGeneration, std::error_code> SimulationLogGeneration::start(
    std::unique_ptr<ByteWriter> writer) {
  auto [sender, receiver] = tarven_utils::channel::bounded<SimulationLogCommand>(SIMULATION_LOG_CHANNEL_SLOTS);
  auto reporter = std::make_shared<SimulationLogReporter>();
  // The flags are shared because both the thread and the objects outside it use them.
  auto dropped = std::make_shared<std::atomic<bool>>(false);
  auto panicked = std::make_shared<std::atomic<bool>>(false);
  auto sink = std::make_shared<SimulationFileSink>(std::move(sender), reporter, dropped);
  std::thread thread;
  try {
    thread = std::thread([receiver = std::move(receiver), reporter, dropped, panicked,
                          writer = std::move(writer)]() mutable {
      name_this_thread();
      // An exception leaving a thread function would end the process, so it becomes a flag that
      // shutdown reports.
      try {
        run_simulation_log_writer(std::move(receiver), *reporter, *dropped, std::move(writer));
      } catch (...) {
        panicked->store(true);
      }
    });
  } catch (const std::system_error& error) {
    return std::unexpected(error.code());
  }
  return SimulationLogGeneration(std::move(sink), std::move(thread), std::move(panicked));
}

SimulationLogGeneration::SimulationLogGeneration(std::shared_ptr<SimulationFileSink> sink, std::thread writer,
                                                 std::shared_ptr<std::atomic<bool>> panicked)
    : sink_(std::move(sink)), writer_(std::move(writer)), panicked_(std::move(panicked)) {}

void SimulationLogGeneration::register_with(tarven_log::runtime::LogController& controller) {
  // Drops an earlier registration first, so the sink is not registered twice.
  registration_.reset();
  registration_.emplace(controller.register_sink(sink_));
}

// The order matters: unregister, close the sink to wait for running callbacks, and only then send
// the shutdown command, so that no record can follow it into the channel.
void SimulationLogGeneration::shutdown() {
  // Makes a second call, or one on a moved-from generation, do nothing.
  if (!writer_.joinable()) return;
  registration_.reset();
  sink_->close();
  SimulationLogReporter& reporter = sink_->reporter();
  const bool sent = sink_->send_shutdown().has_value();
  if (!sent || sink_->take_disconnected()) {
    reporter.report_error_once("simulation.log writer thread is unavailable: channel disconnected");
  }
  writer_.join();
  // Read after the join, when the thread can no longer set it.
  if (panicked_->load()) reporter.report_error_once("simulation.log writer thread panicked");
}

}  // namespace velkora_editor::log
