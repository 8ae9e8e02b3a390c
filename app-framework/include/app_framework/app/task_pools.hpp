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

/// A fixed-size arena (at least one thread) running spawned tasks; `wait` joins them.
/// Copies share the threads, so that a user outliving the world (an asset loader waiting
/// for its work, say) keeps them; the last copy to go joins the tasks.
class TaskPool {
public:
  explicit TaskPool(std::size_t threads);

  std::size_t thread_count() const { return state_->threads; }
  template <class F>
  void spawn(F f) {
    state_->arena.execute([&] { state_->group.run(std::move(f)); });
  }
  void wait();
  /// Runs `f` in the pool's arena and returns once it has run, rethrowing what it threw.
  /// The caller joins the arena while it waits, so `f` runs even when no worker is free:
  /// oneTBB shares one set of workers among all arenas (one on a two-core machine), and a
  /// task of another pool that blocked on a plain spawn could wait for ever.
  template <class F>
  void run_and_wait(F f) {
    state_->arena.execute([&] {
      tbb::task_group group;
      group.run(std::move(f));
      group.wait();
    });
  }

private:
  struct State {
    explicit State(std::size_t threads);
    ~State();
    std::size_t threads;
    tbb::task_arena arena;
    tbb::task_group group;
  };
  std::shared_ptr<State> state_;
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
