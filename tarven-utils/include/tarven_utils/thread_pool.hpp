#pragma once

// The shared worker pool: one work-stealing pool per process on which all parallel
// work runs. It is created once, by `init` with explicit options or implicitly with
// the default policy (one worker per available core, each pinned to its own core)
// the first time `native::thread_pool()` is asked for it, and lives until the
// process ends. A process made by fork() has none of its parent's threads: there the
// pool is absent again, and its first use starts a fresh one of the parent pool's
// size and pin list.

#include "tarven_utils/thread_pool_init_error.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace tarven_utils::thread_pool {

/// Explicit options of `init`.
struct ThreadPoolOptions {
  /// Worker count; absent or 0 means one worker per available core.
  std::optional<std::size_t> num_threads;
  /// Cores to pin the workers to, worker i to entry i mod length; absent means no
  /// explicit pinning.
  std::optional<std::vector<std::size_t>> core_ids;
};

namespace native {

/// What runs a pool's workers; defined by the library.
class PoolBackend;

/// A pool of `num_threads()` workers, when the pool has a pin list worker i bound to
/// core pin[i mod pin length]. Normally a oneTBB arena, whose workers are oneTBB's
/// shared threads (a worker of this pool while it holds one of the arena's slots);
/// in a process forked after oneTBB's workers started, where oneTBB cannot run, a
/// fork-join pool on threads of its own.
class ThreadPool {
public:
  ThreadPool(ThreadPool&&) noexcept;
  ThreadPool& operator=(ThreadPool&&) noexcept;
  ~ThreadPool();

  /// The number of workers.
  std::size_t num_threads() const;

  /// True on a thread that currently works for this pool.
  bool is_current_thread_worker() const;

  /// The index (0 to `num_threads()` − 1) of the worker the calling thread is, which
  /// names the core it is pinned to; none on a thread that does not work for this pool.
  std::optional<std::size_t> current_worker() const;

  /// Runs `job` inside the pool and returns its result. On a worker of this pool
  /// it runs in place; from any other thread it is queued into the pool and the
  /// caller blocks until a worker has run it, an exception of the job being thrown
  /// again in the caller.
  template <class Job>
  std::invoke_result_t<Job&> install(Job&& job);

private:
  friend std::expected<ThreadPool, ThreadPoolInitError> build_thread_pool(
      std::optional<std::vector<std::size_t>> pin, std::size_t count);

  explicit ThreadPool(std::unique_ptr<PoolBackend> backend);

  /// Queues `entry(context)` into the pool and waits for it; rethrows what it threw.
  void run_injected(void (*entry)(void*), void* context) const;

  template <class Callable>
  static void call_erased(void* callable) {
    (*static_cast<Callable*>(callable))();
  }

  std::unique_ptr<PoolBackend> backend_;
};

/// The shared pool, valid for the rest of the process. Builds the default pool if
/// there is none yet; concurrent first callers wait for the one that builds. A build
/// failure faults with "failed to initialize shared worker thread pool: <debug of the
/// error>" and leaves the pool absent, so a later call tries again. In a process
/// forked from one whose pool existed, it builds that pool's size and pin list.
ThreadPool& thread_pool();

/// Creates the shared pool with `options`; see `tarven_utils::thread_pool::init`.
std::expected<void, ThreadPoolInitError> init(ThreadPoolOptions options);

/// Builds a pool of exactly `count` workers (at least one), pinned round-robin to
/// `pin` when given. A worker that cannot be bound logs a warning and runs unpinned.
/// Fails with `BuildPool` ("could not start {count} worker threads: {why}") when
/// the threads cannot all start.
std::expected<ThreadPool, ThreadPoolInitError> build_thread_pool(std::optional<std::vector<std::size_t>> pin,
                                                                 std::size_t count);

}  // namespace native

/// Creates the shared pool with `options` if it does not exist yet. Fails with
/// `AlreadyInitialized` once the pool exists (also after any implicit use; not in a
/// forked process before its own first use), and with
/// `EmptyCoreIds`, `NoAvailableCoreIds`, `UnknownCoreId` or `BuildPool` as the
/// options dictate; a failed call leaves the pool absent.
inline std::expected<void, ThreadPoolInitError> init(ThreadPoolOptions options) {
  return native::init(std::move(options));
}

template <class Job>
std::invoke_result_t<Job&> native::ThreadPool::install(Job&& job) {
  using Result = std::invoke_result_t<Job&>;
  static_assert(!std::is_reference_v<Result>, "a job run in the pool returns a value, not a reference");
  if (is_current_thread_worker()) return std::invoke(job);
  if constexpr (std::is_void_v<Result>) {
    auto run = [&job] { std::invoke(job); };
    run_injected(&call_erased<decltype(run)>, &run);
  } else {
    std::optional<Result> result;
    auto run = [&job, &result] { result.emplace(std::invoke(job)); };
    run_injected(&call_erased<decltype(run)>, &run);
    return std::move(*result);
  }
}

}  // namespace tarven_utils::thread_pool
