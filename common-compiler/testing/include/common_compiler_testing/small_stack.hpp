#pragma once

// Runs a test's work on a thread of its own with a small stack. A pass that recursed once
// per level of deep input overflows it and crashes the test, where the main thread's
// 8 MiB would hide a recursion of thousands of levels.

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace common_compiler_testing {

inline constexpr std::size_t kSmallStackBytes = 256 * 1024;

/// Runs `work` on a thread with `stack_bytes` of stack and waits for it; an exception it
/// throws is rethrown here.
inline void run_on_small_stack(const std::function<void()>& work, std::size_t stack_bytes = kSmallStackBytes) {
  struct Call {
    const std::function<void()>* work;
    std::exception_ptr error;
  };
  Call call{&work, nullptr};
  auto run = [](void* argument) -> void* {
    auto* running = static_cast<Call*>(argument);
    try {
      (*running->work)();
    } catch (...) {
      running->error = std::current_exception();
    }
    return nullptr;
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, run, &call);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("cannot start a thread with a small stack");
  pthread_join(thread, nullptr);
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace common_compiler_testing
