#include "velkora_scene_descriptor/serde/reader_stack.hpp"

#include <pthread.h>

#include <exception>

namespace velkora_scene_descriptor::serde {

namespace {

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

void on_reader_stack(const std::function<void()>& read) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return read();
  Task task{&read, nullptr};
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, kReaderStackBytes) == 0 &&
                       pthread_create(&thread, &attributes, &run, &task) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return read();
  pthread_join(thread, nullptr);
  if (task.thrown) std::rethrow_exception(task.thrown);
}

}  // namespace velkora_scene_descriptor::serde
