#pragma once

// A thread with a completion state shared with its body: whether it has ended is read
// without blocking, a bounded wait for its end is woken by the body itself, and the
// fault it ended with is carried to whoever joins it. The thread is never detached.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tarven_render::platform::desktop {

class JoinHandle {
public:
  /// Runs `body` on a new thread, named `name` (at most 15 characters) when one is
  /// given; faults with "failed to spawn thread" when none can be made.
  static JoinHandle spawn(std::function<void()> body, std::string name = {});

  JoinHandle(JoinHandle&&) noexcept = default;
  JoinHandle& operator=(JoinHandle&&) noexcept;
  /// Joins the thread, waiting for a body still running.
  ~JoinHandle();

  /// The body has returned or thrown.
  bool is_finished() const;
  /// Waits at most `limit` for the body to end, woken when it does; whether it has.
  bool wait_for(std::chrono::steady_clock::duration limit) const;
  /// Waits for the thread; the fault its body ended with, or null.
  std::exception_ptr join();

private:
  struct Completion {
    mutable std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::exception_ptr fault;
  };

  JoinHandle(std::thread thread, std::shared_ptr<Completion> completion)
      : thread_(std::move(thread)), completion_(std::move(completion)) {}

  std::thread thread_;
  std::shared_ptr<Completion> completion_;
};

}  // namespace tarven_render::platform::desktop
