#include "app_framework/app/task_pools.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "app_framework/app/app.hpp"

namespace app_framework::app {

std::size_t TaskPoolShare::threads(std::size_t remaining, std::size_t total) const {
  const auto desired = static_cast<std::size_t>(std::round(static_cast<double>(total) * share));
  return std::min(remaining, std::clamp(desired, min_threads, std::max(min_threads, max_threads)));
}

TaskPoolSizes task_pool_sizes(const TaskPoolOptions& options, std::size_t available_cores) {
  const std::size_t total =
      std::clamp(available_cores, options.min_total_threads,
                 std::max(options.min_total_threads, options.max_total_threads));
  std::size_t remaining = total;
  TaskPoolSizes sizes{};
  sizes.io = options.io.threads(remaining, total);
  remaining -= sizes.io;
  sizes.async_compute = options.async_compute.threads(remaining, total);
  remaining -= sizes.async_compute;
  sizes.compute = options.compute.threads(remaining, total);
  return sizes;
}

TaskPool::State::State(std::size_t threads)
    : threads(std::max<std::size_t>(threads, 1)),
      // No slot is kept for the thread that spawns: all of them run tasks in the
      // background, so a pool of one thread does not wait for its spawner to join.
      arena(static_cast<int>(this->threads), 0) {}

TaskPool::State::~State() {
  arena.execute([&] { group.wait(); });
}

TaskPool::TaskPool(std::size_t threads) : state_(std::make_shared<State>(threads)) {}

void TaskPool::wait() {
  state_->arena.execute([&] { state_->group.wait(); });
}

void TaskPoolPlugin::build(App& app) {
  const TaskPoolSizes sizes = task_pool_sizes(options, std::max(1u, std::thread::hardware_concurrency()));
  app.insert_resource(IoTaskPool{TaskPool(sizes.io)});
  app.insert_resource(AsyncComputeTaskPool{TaskPool(sizes.async_compute)});
  app.insert_resource(ComputeTaskPool{TaskPool(sizes.compute)});
}

}  // namespace app_framework::app
