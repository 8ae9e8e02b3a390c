#pragma once

// A fork-join pool on threads of its own, for a process where oneTBB cannot run (a
// child forked after oneTBB's workers started).
//
// All work goes through one queue under one lock: the second jobs that `join` offers
// and the jobs queued from outside the pool. An idle worker takes the oldest job, the
// biggest piece left of a split tree; the worker that offered a job takes it back
// when nobody has. The pool serves a few dozen pieces per batch call, for which one
// lock costs little.

#include "cpu_affinity.hpp"
#include "pool_backend.hpp"
#include "tarven_utils/thread_pool_join.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarven_utils::thread_pool::native {

class ForkJoinPool final : public PoolBackend {
public:
  /// Starts `count` workers, worker i bound to core pin[i mod pin length] when `pin`
  /// is given (a worker that cannot be bound warns and runs unpinned). When a thread
  /// cannot start, those already started are stopped and the error says why.
  static std::expected<std::unique_ptr<ForkJoinPool>, std::string> start(std::optional<cpu_affinity::CoreIds> pin,
                                                                          std::size_t count);

  ForkJoinPool(const ForkJoinPool&) = delete;
  ForkJoinPool& operator=(const ForkJoinPool&) = delete;

  /// Stops and joins the workers; no job may be pending.
  ~ForkJoinPool() override;

  /// The pool the calling thread is a worker of; null on any other thread.
  static ForkJoinPool* of_current_thread();

  std::size_t count() const override { return count_; }
  bool holds_current_thread() const override { return of_current_thread() == this; }
  std::optional<std::size_t> current_worker() const override;
  void run_and_wait(PairedJob job) override;

  /// `native::join` on a worker of this pool.
  void join(PairedJob a, PairedJob b);

private:
  /// A job in the queue; lives on the frame of the thread that waits for it.
  struct Task {
    PairedJob job;
    bool taken = false;  // a worker has taken it out of the queue
    bool done = false;   // and has run it
  };

  ForkJoinPool(std::optional<cpu_affinity::CoreIds> pin, std::size_t count);

  /// A worker's life: bind, then run queued tasks until the pool stops.
  void serve(std::size_t worker);

  void queue(Task& task);

  /// Takes the oldest task and runs it with `lock` released meanwhile; the queue is
  /// not empty.
  void run_oldest(std::unique_lock<std::mutex>& lock);

  /// Until `task` is done, runs other queued tasks, or sleeps while there are none.
  void help_until_done(const Task& task, std::unique_lock<std::mutex>& lock);

  const std::optional<cpu_affinity::CoreIds> pin_;
  const std::size_t count_;
  std::mutex mutex_;
  std::condition_variable task_queued_;  // idle workers wait here
  std::condition_variable task_done_;    // threads waiting for a taken task wait here
  std::deque<Task*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tarven_utils::thread_pool::native
