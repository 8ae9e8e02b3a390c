/*
 * Runs jobs on a fixed set of threads fed from one queue of pointers to tasks that live on their
 * waiters' stack frames. Each worker loops in serve; run_and_wait queues a job and sleeps, while
 * join queues its second job, runs the first itself, then either takes the second back or works
 * through the queue until it is done. One mutex guards the queue, the tasks' flags and the stop
 * flag, and is released while a job runs.
 */
#include "fork_join_pool.hpp"

#include "cpu_affinity.hpp"
#include "pool_backend.hpp"
#include "tarven_utils/fault.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

namespace tarven_utils::thread_pool::native {

namespace {

thread_local ForkJoinPool* pool_of_this_worker = nullptr;
/// This thread's index among its pool's workers.
thread_local std::size_t index_of_this_worker = 0;

}  // namespace

std::expected<std::unique_ptr<ForkJoinPool>, std::string> ForkJoinPool::start(
    std::optional<cpu_affinity::CoreIds> pin, std::size_t count) {
  std::unique_ptr<ForkJoinPool> pool(new ForkJoinPool(std::move(pin), count));
  for (std::size_t worker = 0; worker < count; ++worker) {
    try {
      pool->workers_.emplace_back([&self = *pool, worker] { self.serve(worker); });
    } catch (const std::system_error& e) {
      return std::unexpected(e.code().message());  // the destructor stops the others
    }
  }
  return pool;
}

ForkJoinPool::ForkJoinPool(std::optional<cpu_affinity::CoreIds> pin, std::size_t count)
    : pin_(std::move(pin)), count_(count) {}

ForkJoinPool::~ForkJoinPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, since a worker that has just seen the flag clear but does not sleep yet
    // would otherwise miss the wake-up below.
    stopping_ = true;
  }
  task_queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

ForkJoinPool* ForkJoinPool::of_current_thread() { return pool_of_this_worker; }

std::optional<std::size_t> ForkJoinPool::current_worker() const {
  if (!holds_current_thread()) return std::nullopt;
  return index_of_this_worker;
}

void ForkJoinPool::serve(std::size_t worker) {
  pool_of_this_worker = this;
  index_of_this_worker = worker;
  if (pin_) {
    const std::size_t core = (*pin_)[worker % pin_->size()];
    cpu_affinity::WorkerPin binding;  // the thread is ours for its life: never unbound
    if (!binding.bind(core)) warn_unpinned(worker, core);
  }
  std::unique_lock lock(mutex_);
  while (true) {
    task_queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // An empty queue here means the pool is stopping; tasks still queued at that time are run
    // first.
    if (queue_.empty()) return;
    run_oldest(lock);
  }
}

void ForkJoinPool::queue(Task& task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&task);
  }
  task_queued_.notify_one();
}

void ForkJoinPool::run_oldest(std::unique_lock<std::mutex>& lock) {
  Task* task = queue_.front();
  queue_.pop_front();
  task->taken = true;
  lock.unlock();
  task->job.run(task->job.context);
  lock.lock();
  task->done = true;  // its owner may return (and free it) as soon as the lock is free
  // Threads waiting for different tasks share this condition, so waking just one could pick the
  // wrong one.
  task_done_.notify_all();
}

void ForkJoinPool::help_until_done(const Task& task, std::unique_lock<std::mutex>& lock) {
  while (!task.done) {
    if (queue_.empty()) {
      task_done_.wait(lock);
    } else {
      run_oldest(lock);
    }
  }
}

// Sleeps without helping, so it must not be called on a worker of this pool: with a single worker,
// nobody would be left to run the task.
void ForkJoinPool::run_and_wait(PairedJob job) {
  Task task{job};
  queue(task);
  std::unique_lock lock(mutex_);
  task_done_.wait(lock, [&task] { return task.done; });
}

void ForkJoinPool::join(PairedJob a, PairedJob b) {
  Task offered{b};
  queue(offered);
  a.run(a.context);
  std::unique_lock lock(mutex_);
  if (offered.taken) {
    help_until_done(offered, lock);
    return;
  }
  // Not taken: still in the queue, most likely at its young end.
  const auto entry = std::find(queue_.rbegin(), queue_.rend(), &offered);
  check(entry != queue_.rend(), "an offered job not taken is queued");
  // The base of a reverse iterator lies one past its element: with x, offered, y queued,
  // entry.base() is at y, and stepping once more puts the base at offered.
  queue_.erase(std::next(entry).base());
  // Released first because b may itself call join, which locks the same mutex.
  lock.unlock();
  b.run(b.context);
}

StartedBackend start_own_backend(std::optional<cpu_affinity::CoreIds> pin, std::size_t count) {
  auto pool = ForkJoinPool::start(std::move(pin), count);
  if (!pool) return std::unexpected(threads_cannot_start(count, pool.error()));
  return std::unique_ptr<PoolBackend>(std::move(*pool));
}

}  // namespace tarven_utils::thread_pool::native
