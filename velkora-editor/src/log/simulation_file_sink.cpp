/*
 * Passes log records to the writer thread's channel without blocking and lets close wait for
 * running callbacks. One atomic holds both the number of calls inside and the CLOSED flag.
 */
#include "velkora_editor/log/simulation_file_sink.hpp"

namespace velkora_editor::log {

SimulationFileSink::SimulationFileSink(tarven_utils::channel::Sender<SimulationLogCommand> commands,
                                       std::shared_ptr<SimulationLogReporter> reporter,
                                       std::shared_ptr<std::atomic<bool>> dropped)
    : commands_(std::move(commands)), reporter_(std::move(reporter)), dropped_(std::move(dropped)) {}

void SimulationFileSink::on_record(const tarven_log::sink::LogRecord& record) {
  // Checking the flag and counting the call in are one atomic step, so no call can slip in after
  // close has set CLOSED.
  std::uint64_t calls = in_flight_.load();
  do {
    if (calls & CLOSED) return;
  } while (!in_flight_.compare_exchange_weak(calls, calls + 1));

  struct Callback {  // counts the call out however it ends
    SimulationFileSink& sink;
    ~Callback() { sink.leave(); }
  } callback{*this};

  if (auto sent = commands_.try_send(record); !sent) {
    if (sent.error().kind == tarven_utils::channel::TrySendKind::Full) {
      dropped_->store(true);
    } else {
      disconnected_.store(true);
    }
  }
}

void SimulationFileSink::leave() {
  if (in_flight_.fetch_sub(1) - 1 == CLOSED) {
    // Taking the mutex keeps the notification from falling between the waiter's check and its
    // sleep.
    const std::lock_guard lock(idle_mutex_);
    idle_.notify_all();
  }
}

void SimulationFileSink::close() {
  in_flight_.fetch_or(CLOSED);
  std::unique_lock lock(idle_mutex_);
  idle_.wait(lock, [&] { return in_flight_.load() == CLOSED; });
}

}  // namespace velkora_editor::log
