#include "velkora_scene_descriptor/serde/reader_stack.hpp"

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <exception>

#include <fmt/format.h>

namespace velkora_scene_descriptor::serde {

namespace {

// The record, list and optional readers take 1,080 bytes of stack per level of a JSON
// link chain and 1,136 to 1,240 of a MessagePack one (object and array forms, measured
// with chains of 2,000 to 6,000 links, two levels each, in an -O1 build); a read takes
// 4 KiB per level, room for the larger frames of an unoptimised or sanitized build.
constexpr std::size_t kStackPerLevel = 4096;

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

struct Task {
  const std::function<void()>* read;
  std::exception_ptr thrown;
};

void* run(void* argument) {
  auto* task = static_cast<Task*>(argument);
  try {
    (*task->read)();
  } catch (...) {
    task->thrown = std::current_exception();
  }
  return nullptr;
}

}  // namespace

std::size_t stack_for_depth(std::size_t depth) { return (std::size_t{1} << 20) + depth * kStackPerLevel; }

std::expected<void, std::string> run_with_stack(std::size_t depth, const std::function<void()>& read) {
  const std::size_t stack_bytes = stack_for_depth(depth);
  if (depth <= kInlineReadDepth || stack_left() >= stack_bytes) {
    read();
    return {};
  }
  Task task{&read, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (failed == 0) failed = pthread_create(&thread, &attributes, &run, &task);
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    return std::unexpected(
        fmt::format("cannot start a thread with {} MiB of stack: {}", stack_bytes >> 20, std::strerror(failed)));
  }
  pthread_join(thread, nullptr);
  if (task.thrown) std::rethrow_exception(task.thrown);
  return {};
}

}  // namespace velkora_scene_descriptor::serde
