#include "stack_sized_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

#include <fmt/format.h>

namespace common_compiler::mesh {

std::size_t stack_for_depth(std::size_t depth, std::size_t bytes_per_level) {
  return (std::size_t{1} << 20) + depth * bytes_per_level;
}

std::expected<void, std::string> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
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
  int failed = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (failed == 0) failed = pthread_create(&thread, &attributes, run, &call);
  pthread_attr_destroy(&attributes);
  if (failed != 0)
    return std::unexpected(
        fmt::format("cannot start a thread with {} MiB of stack: {}", stack_bytes >> 20, std::strerror(failed)));
  pthread_join(thread, nullptr);
  if (call.error) std::rethrow_exception(call.error);
  return {};
}

}  // namespace common_compiler::mesh
