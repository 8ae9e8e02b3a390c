#include "tarven_utils/stack_sized_call.hpp"

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <exception>

#include <fmt/format.h>

namespace tarven_utils {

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
  const char here = 0;
  const auto at = reinterpret_cast<std::uintptr_t>(&here);
  const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
  if (failed != 0 || at < bottom || at >= bottom + size) return 0;
  return at - bottom;
}

struct Call {
  const std::function<void()>* work;
  std::exception_ptr thrown;
};

void* run_call(void* argument) {
  auto* call = static_cast<Call*>(argument);
  try {
    (*call->work)();
  } catch (...) {
    call->thrown = std::current_exception();
  }
  return nullptr;
}

}  // namespace

std::size_t stack_for_depth(std::size_t depth, std::size_t bytes_per_level) {
  return (std::size_t{1} << 20) + depth * bytes_per_level;
}

std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  Call call{&work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (failed == 0) failed = pthread_create(&thread, &attributes, &run_call, &call);
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    return std::unexpected(
        fmt::format("cannot start a thread with {} MiB of stack: {}", stack_bytes >> 20, std::strerror(failed)));
  }
  pthread_join(thread, nullptr);
  if (call.thrown) std::rethrow_exception(call.thrown);
  return {};
}

std::expected<void, std::string> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  if (stack_left() >= stack_bytes) {
    work();
    return {};
  }
  return run_on_thread_with_stack(stack_bytes, work);
}

}  // namespace tarven_utils
