#pragma once

// Task pools: compute (frame work), async compute (work spanning frames) and I/O, each
// a oneTBB arena of its own size. The cores are shared out as
//   n(pool) = min(remaining, clamp(round(total · share), min, max))
// in the order I/O (25 %, 1..4), async compute (25 %, 1..4), compute (100 %, 1..∞),
// with total = the cores available clamped to [min_total, max_total].

#include <cstddef>
#include <limits>
#include <memory>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

struct TaskPoolShare {
  double share;
  std::size_t min_threads;
  std::size_t max_threads;

  std::size_t threads(std::size_t remaining, std::size_t total) const;
};

struct TaskPoolOptions {
  std::size_t min_total_threads = 1;
  std::size_t max_total_threads = std::numeric_limits<std::size_t>::max();
  TaskPoolShare io{0.25, 1, 4};
  TaskPoolShare async_compute{0.25, 1, 4};
  TaskPoolShare compute{1.0, 1, std::numeric_limits<std::size_t>::max()};
};

struct TaskPoolSizes {
  std::size_t io;
  std::size_t async_compute;
  std::size_t compute;
};

/// The sizes for `available_cores` under `options`.
TaskPoolSizes task_pool_sizes(const TaskPoolOptions& options, std::size_t available_cores);

/// A fixed-size arena (at least one thread) running spawned tasks; `wait` (also on
/// destruction) joins them.
class TaskPool {
public:
  explicit TaskPool(std::size_t threads);
  TaskPool(TaskPool&&) = default;
  TaskPool& operator=(TaskPool&&) = default;
  ~TaskPool();

  std::size_t thread_count() const { return threads_; }
  template <class F>
  void spawn(F f) {
    arena_->execute([&] { group_->run(std::move(f)); });
  }
  void wait();

private:
  std::size_t threads_;
  std::unique_ptr<tbb::task_arena> arena_;
  std::unique_ptr<tbb::task_group> group_;
};

struct IoTaskPool {
  TaskPool pool;
};
struct AsyncComputeTaskPool {
  TaskPool pool;
};
struct ComputeTaskPool {
  TaskPool pool;
};

/// Inserts the three pools, sized from its options.
class TaskPoolPlugin final : public Plugin {
public:
  TaskPoolOptions options;

  void build(App& app) override;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::TaskPoolPlugin, "app_framework::app::TaskPoolPlugin");
