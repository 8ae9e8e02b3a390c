#include "app_framework/render/gpu_wait_task.hpp"

#include <utility>

namespace app_framework::render {

namespace {

thread_local std::function<void()> current_task;
thread_local bool running = false;

}  // namespace

GpuWaitTask::GpuWaitTask(std::function<void()> task) : previous_(std::exchange(current_task, std::move(task))) {}

GpuWaitTask::~GpuWaitTask() { current_task = std::move(previous_); }

void run_gpu_wait_task() {
  if (!current_task || running) return;
  // A wait inside the task runs no task of its own.
  struct Running {
    Running() { running = true; }
    ~Running() { running = false; }
  } guard;
  current_task();
}

}  // namespace app_framework::render
