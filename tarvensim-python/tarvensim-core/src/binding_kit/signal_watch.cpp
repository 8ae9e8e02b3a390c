#include "binding_kit/signal_watch.hpp"

#include "binding_kit/signal_check.hpp"

namespace tarvensim_python::binding_kit {

SignalWatch::SignalWatch()
    : owner_(std::this_thread::get_id()), next_poll_(std::chrono::steady_clock::now() + kSignalPoll) {}

bool SignalWatch::raised() {
  if (raised_.load(std::memory_order_relaxed)) return true;
  if (std::this_thread::get_id() != owner_) return false;
  if (std::chrono::steady_clock::now() < next_poll_) return false;
  return poll();
}

bool SignalWatch::poll() {
  // Once one handler has raised, its exception waits for `rethrow`: no handler runs over it.
  if (raised_.load(std::memory_order_relaxed)) return true;
  next_poll_ = std::chrono::steady_clock::now() + kSignalPoll;
  if (signal_raised()) raised_.store(true, std::memory_order_relaxed);
  return raised_.load(std::memory_order_relaxed);
}

void SignalWatch::rethrow() const {
  if (raised_.load(std::memory_order_relaxed)) throw_signal_exception();
}

}  // namespace tarvensim_python::binding_kit
