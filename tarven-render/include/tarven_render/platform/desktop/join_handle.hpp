#pragma once

// A thread with a completion state shared with its body: whether it has ended is read
// without blocking, and the fault it ended with is carried to whoever joins it.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace tarven_render::platform::desktop {

class JoinHandle {
public:
  /// Runs `body` on a new thread; faults with "failed to spawn thread" when none can be
  /// made.
  static JoinHandle spawn(std::function<void()> body);

  JoinHandle(JoinHandle&&) noexcept = default;
  JoinHandle& operator=(JoinHandle&&) noexcept = default;
  /// Detaches a thread still running (its body owns all it uses); joins an ended one.
  ~JoinHandle();

  /// The body has returned or thrown.
  bool is_finished() const;
  /// Waits for the thread; the fault its body ended with, or null.
  std::exception_ptr join();

private:
  struct Completion {
    std::atomic<bool> finished{false};
    std::exception_ptr fault;
  };

  JoinHandle(std::thread thread, std::shared_ptr<Completion> completion)
      : thread_(std::move(thread)), completion_(std::move(completion)) {}

  std::thread thread_;
  std::shared_ptr<Completion> completion_;
};

}  // namespace tarven_render::platform::desktop
