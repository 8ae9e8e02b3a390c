#include "binding_kit/signal_watch.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "binding_kit/signal_check.hpp"

namespace tarvensim_python::binding_kit {

bool watch_signals_while(const std::function<void()>& work, std::chrono::milliseconds period,
                         const std::function<void()>& on_signal) {
  std::mutex mutex;
  std::condition_variable ended_changed;
  bool ended = false;
  std::exception_ptr failure;
  std::thread runner([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard locked(mutex);
    ended = true;
    ended_changed.notify_one();
  });
  bool raised = false;
  std::unique_lock lock(mutex);
  while (!ended_changed.wait_for(lock, period, [&] { return ended; })) {
    if (raised) continue;
    lock.unlock();
    raised = signal_raised();
    if (raised) on_signal();
    lock.lock();
  }
  lock.unlock();
  runner.join();
  if (failure) std::rethrow_exception(failure);
  return raised;
}

}  // namespace tarvensim_python::binding_kit
