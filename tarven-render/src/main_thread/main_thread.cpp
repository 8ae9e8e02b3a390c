#include "tarven_render/main_thread/main_thread.hpp"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>

#include "tarven_render/platform/desktop/join_handle.hpp"

namespace tarven_render::main_thread {

namespace {

using namespace std::chrono_literals;

/// How long the main thread waits for a task before looking at the script again.
constexpr auto kTaskPoll = 100ms;

/// Owned for the rest of the process once set.
std::atomic<const tarven_utils::channel::Sender<MainThreadTask>*> dispatcher{nullptr};

}  // namespace

const tarven_utils::channel::Sender<MainThreadTask>* main_thread_dispatcher() { return dispatcher.load(std::memory_order_acquire); }

bool set_dispatcher(tarven_utils::channel::Sender<MainThreadTask> sender) {
  auto installed = std::make_unique<const tarven_utils::channel::Sender<MainThreadTask>>(std::move(sender));
  const tarven_utils::channel::Sender<MainThreadTask>* expected = nullptr;
  if (!dispatcher.compare_exchange_strong(expected, installed.get(), std::memory_order_acq_rel)) return true;
  (void)installed.release();
  return false;
}

void run_with_main_thread(std::function<void()> job) {
  auto [sender, tasks] = tarven_utils::channel::unbounded<MainThreadTask>();
  (void)set_dispatcher(std::move(sender));
  platform::desktop::JoinHandle worker = platform::desktop::JoinHandle::spawn(std::move(job));
  std::exception_ptr task_fault;
  for (;;) {
    auto task = tasks.recv_timeout(kTaskPoll);
    if (task) {
      // The window's event loop lives here until the service ends.
      try {
        (*task)();
      } catch (...) {
        task_fault = std::current_exception();
      }
      break;
    }
    if (task.error() == tarven_utils::channel::RecvTimeoutError::Disconnected || worker.is_finished()) break;
  }
  // No more tasks are served: dropping the receiver before waiting for the script makes
  // a later dispatch fail at once (its client then sees Closed) instead of queueing a
  // service that never runs.
  { [[maybe_unused]] auto dropped = std::move(tasks); }
  (void)worker.join();
  if (task_fault) std::rethrow_exception(task_fault);
}

}  // namespace tarven_render::main_thread
