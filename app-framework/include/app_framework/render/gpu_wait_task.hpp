#pragma once

// What a thread does while it waits for the GPU. Fence waits wait in short slices and
// run the calling thread's task between them: the window shell reads its windows'
// events there while a frame's GPU work runs, so that a close sent during a long frame
// is taken at once rather than after it.

#include <functional>

namespace app_framework::render {

/// Gives the calling thread `task` for the object's life, then puts back the task it
/// had before.
class GpuWaitTask {
public:
  explicit GpuWaitTask(std::function<void()> task);
  ~GpuWaitTask();
  GpuWaitTask(const GpuWaitTask&) = delete;
  GpuWaitTask& operator=(const GpuWaitTask&) = delete;

private:
  std::function<void()> previous_;
};

/// Runs the calling thread's task, if it has one and is not running it already.
void run_gpu_wait_task();

}  // namespace app_framework::render
