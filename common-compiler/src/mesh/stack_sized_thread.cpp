/*
 * Runs a piece of work with a requested amount of stack. run_with_stack measures what the calling
 * thread has left and runs the work in place if that is enough; otherwise it starts a thread of
 * the requested size and blocks until it ends.
 */
#include "stack_sized_thread.hpp"

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <exception>

#include <fmt/format.h>

namespace common_compiler::mesh {

std::size_t stack_for_depth(std::size_t depth, std::size_t bytes_per_level) {
  return (std::size_t{1} << 20) + depth * bytes_per_level;
}

namespace {

/// The bytes of this thread's stack below the caller's frame; 0 when they cannot be told
/// (a sanitizer may keep locals off the stack).
std::size_t stack_left() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* lowest = nullptr;
  std::size_t size = 0;
  const int failed = pthread_attr_getstack(&attributes, &lowest, &size);
  pthread_attr_destroy(&attributes);
  // The address of a local marks the current depth; the stack grows down, so the distance to its
  // lowest address is what remains.
  const char here = 0;
  const auto at = reinterpret_cast<std::uintptr_t>(&here);
  const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
  if (failed != 0 || at < bottom || at >= bottom + size) return 0;
  return at - bottom;
}

}  // namespace

std::expected<void, std::string> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  if (stack_left() >= stack_bytes) {
    work();
    return {};
  }
  struct Call {
    const std::function<void()>* work;
    std::exception_ptr error;
  };
  Call call{&work, nullptr};
  auto run = [](void* argument) -> void* {
    auto* running = static_cast<Call*>(argument);
    // An exception leaving a thread's start function would end the process, so it is carried back
    // in `call`.
    try {
      (*running->work)();
    } catch (...) {
      running->error = std::current_exception();
    }
    return nullptr;
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (failed == 0) failed = pthread_create(&thread, &attributes, run, &call);
  pthread_attr_destroy(&attributes);
  if (failed != 0)
    return std::unexpected(
        fmt::format("cannot start a thread with {} MiB of stack: {}", stack_bytes >> 20, std::strerror(failed)));
  // The thread reaches `call` and `work` by pointer, so neither may go away before it ends;
  // `error` is read only after the join.
  pthread_join(thread, nullptr);
  if (call.error) std::rethrow_exception(call.error);
  return {};
}

}  // namespace common_compiler::mesh
