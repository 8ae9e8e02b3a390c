#pragma once

// Runs a function on a thread with a small stack, as threads started by a user or a
// pool may have: a reader that recursed down a deep document would overflow it.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace small_stack {

/// 256 KiB: a tenth of a typical thread's stack, ample for one read that does not recurse.
inline constexpr std::size_t kStackBytes = std::size_t{256} << 10;

/// Calls `work` on a new thread with a stack of `kStackBytes` and waits for it.
inline void run(std::function<void()> work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) throw std::runtime_error("pthread_attr_init failed");
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  const int started = pthread_create(&thread, &attributes, body, &work);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("pthread_create failed");
  pthread_join(thread, nullptr);
}

}  // namespace small_stack
