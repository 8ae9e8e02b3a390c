/*
 * Runs work with a wanted amount of stack: on the calling thread when enough is left there,
 * otherwise on a fresh thread that the caller waits for. What is left is worked out from the
 * thread's stack bounds and the address of the current frame. An exception from the work reaches
 * the caller on either path.
 */
#include "tarven_utils/stack_sized_call.hpp"

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <exception>

#include <fmt/format.h>

namespace tarven_utils {

namespace {

/// This thread's stack, [bottom, top); empty when it cannot be told.
struct StackBounds {
  std::uintptr_t bottom = 0;
  std::uintptr_t top = 0;
};

StackBounds this_thread_stack() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return {};
  void* lowest = nullptr;
  std::size_t size = 0;
  const int failed = pthread_attr_getstack(&attributes, &lowest, &size);
  pthread_attr_destroy(&attributes);
  if (failed != 0) return {};
  const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
  return {bottom, bottom + size};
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
    // An exception leaving a thread's start function would end the process, so it is kept for the
    // waiting caller to rethrow.
    call->thrown = std::current_exception();
  }
  return nullptr;
}

}  // namespace

std::size_t stack_left() {
  // The main thread's bounds come from /proc/self/maps: read once per thread, not per level.
  thread_local const StackBounds stack = this_thread_stack();
  // The frame's own address: a sanitizer may keep locals off the stack, never frames.
  const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // Unknown bounds are both 0, so every address falls outside them and the answer is 0;
  // `run_with_stack` then starts a thread for any non-zero request.
  if (at < stack.bottom || at >= stack.top) return 0;
  // The stack grows down towards `bottom`: a frame 3 MiB above it has 3 MiB left.
  return at - stack.bottom;
}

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
  // `call` lives in this frame and the thread writes to it, so the join must come before
  // `call.thrown` is read and before this function returns.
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
