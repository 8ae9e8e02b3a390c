/*
 * Builds a worker pool on one of two backends and passes work to it. `build_thread_pool` picks the
 * backend once, and the pool's methods forward to it. `join` has no pool at hand, so it finds the
 * right scheduler from the calling thread. Work sent in from outside runs on a worker while the
 * sender waits, and its exception is rethrown in the sender.
 */
#include "tarven_utils/thread_pool.hpp"

#include "fork_join_pool.hpp"
#include "pool_backend.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/plain_log.hpp"
#include "tarven_utils/thread_pool_join.hpp"

#include <fmt/format.h>

#include <exception>
#include <limits>
#include <string>

namespace tarven_utils::thread_pool::native {

namespace {

/// What `run_injected` hands the backend: the job, and what it threw.
struct InjectedJob {
  void (*entry)(void*);
  void* context;
  std::exception_ptr failure;

  // Catches everything, so no exception passes through the backend's worker code; `noexcept` would
  // end the process if one did.
  static void run(void* job) noexcept {
    auto& self = *static_cast<InjectedJob*>(job);
    try {
      self.entry(self.context);
    } catch (...) {
      self.failure = std::current_exception();
    }
  }
};

}  // namespace

ThreadPool::ThreadPool(std::unique_ptr<PoolBackend> backend) : backend_(std::move(backend)) {}
// A moved-from pool has no backend: it may only be destroyed or assigned to.
ThreadPool::ThreadPool(ThreadPool&&) noexcept = default;
ThreadPool& ThreadPool::operator=(ThreadPool&&) noexcept = default;
ThreadPool::~ThreadPool() = default;

std::size_t ThreadPool::num_threads() const { return backend_->count(); }

bool ThreadPool::is_current_thread_worker() const { return backend_->holds_current_thread(); }

std::optional<std::size_t> ThreadPool::current_worker() const { return backend_->current_worker(); }

void ThreadPool::run_injected(void (*entry)(void*), void* context) const {
  // The job can live on this stack because `run_and_wait` returns only after a worker has run it;
  // `failure` is read after that.
  InjectedJob job{entry, context, nullptr};
  backend_->run_and_wait({&InjectedJob::run, &job});
  if (job.failure) std::rethrow_exception(job.failure);
}

std::expected<ThreadPool, ThreadPoolInitError> build_thread_pool(std::optional<std::vector<std::size_t>> pin,
                                                                 std::size_t count) {
  check(count > 0, "count > 0");
  check(!pin || !pin->empty(), "!pin || !pin->empty()");
  // oneTBB counts arena slots in an int.
  if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(
        ThreadPoolInitError::BuildPool{fmt::format("a pool of {} workers exceeds the platform's limit", count)});
  }
  try {
    // In a process where a fork has left oneTBB's scheduler unreliable, the pool gets threads of
    // its own.
    auto backend = onetbb_usable() ? start_onetbb_backend(std::move(pin), count)
                                   : start_own_backend(std::move(pin), count);
    if (!backend) return std::unexpected(ThreadPoolInitError::BuildPool{std::move(backend.error())});
    return ThreadPool(std::move(*backend));
  } catch (const std::exception& e) {
    // Exceptions thrown while starting, such as a failed allocation, become the same error as a
    // backend's refusal.
    return std::unexpected(ThreadPoolInitError::BuildPool{e.what()});
  }
}

void join(PairedJob a, PairedJob b) {
  // Only a worker of an own-thread pool has a current `ForkJoinPool`; oneTBB workers and threads
  // outside any pool take the other branch.
  if (ForkJoinPool* own = ForkJoinPool::of_current_thread()) {
    own->join(a, b);
  } else {
    onetbb_join(a, b);
  }
}

std::string threads_cannot_start(std::size_t count, const std::string& why) {
  return fmt::format("could not start {} worker threads: {}", count, why);
}

void warn_unpinned(std::size_t worker, std::size_t core) {
  plain_log::warn("tarven_utils::thread_pool::native",
                  [&] { return fmt::format("failed to bind worker {} to CPU core {}", worker, core); });
}

}  // namespace tarven_utils::thread_pool::native
