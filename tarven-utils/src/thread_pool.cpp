#include "tarven_utils/thread_pool.hpp"

#include "cpu_affinity.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/plain_log.hpp"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_scheduler_observer.h>

#include <fmt/format.h>

#include <algorithm>
#include <latch>
#include <limits>

namespace tarven_utils::thread_pool::native {

namespace {

constexpr std::string_view kLogTarget = "tarven_utils::thread_pool::native";

/// The arena whose slot the current thread holds as a worker, if it is one of ours.
thread_local const void* current_arena = nullptr;

/// This worker's binding to a core of the arena it serves, with the mask it had
/// before; the mask is put back when it leaves, because oneTBB threads move on to
/// serve other arenas.
thread_local cpu_affinity::WorkerPin worker_pin;

}  // namespace

/// The oneTBB pieces of a pool, at a fixed address for the observer and the marker.
///
/// The arena admits `count` workers and reserves no slot for outside threads, so
/// only oneTBB workers ever run its work: outside callers queue jobs and wait. oneTBB
/// hands an arena no more workers than max_allowed_parallelism − 1, hence the live
/// global_control of at least count + 1 (never below the default, so that other
/// users of oneTBB in the process are not throttled by this pool).
class ThreadPool::Arena {
public:
  Arena(std::optional<std::vector<std::size_t>> pin, std::size_t count)
      : count_(count),
        parallelism_(tbb::global_control::max_allowed_parallelism,
                     std::max<std::size_t>(count + 1, static_cast<std::size_t>(tbb::info::default_concurrency()))),
        arena_(static_cast<int>(count), /*reserved_for_masters=*/0),
        observer_(*this, std::move(pin)) {
    arena_.initialize();
    observer_.observe(true);
  }

  std::size_t count() const { return count_; }

  bool holds_current_thread() const { return current_arena == this; }

  template <class Job>
  void enqueue(Job&& job) {
    arena_.enqueue(std::forward<Job>(job));
  }

private:
  /// Marks (and pins) each worker when it takes a slot of the arena, before it takes
  /// any work, and unmarks (and unpins) it when it leaves. Workers are shared
  /// between arenas, so this happens on every entry, by the slot held this time.
  class Observer : public tbb::task_scheduler_observer {
  public:
    Observer(Arena& owner, std::optional<std::vector<std::size_t>> pin)
        : tbb::task_scheduler_observer(owner.arena_), owner_(owner), pin_(std::move(pin)) {}

    // Stop the callbacks while this object is still whole.
    ~Observer() override { observe(false); }

    // Outside threads never take a slot of this arena; were one reported
    // (is_worker == false), it is neither marked nor pinned.
    void on_scheduler_entry(bool is_worker) override {
      if (!is_worker) return;
      current_arena = &owner_;
      if (pin_) pin_current_worker();
    }

    void on_scheduler_exit(bool is_worker) override {
      if (!is_worker || current_arena != &owner_) return;
      current_arena = nullptr;
      worker_pin.restore();
    }

  private:
    /// Binds worker i to core pin[i mod pin length]. The worker index is the slot
    /// index, except that oneTBB gives every arena at least two slots: the single
    /// worker of a one-worker pool may hold slot 1, and is worker 0 all the same.
    void pin_current_worker() {
      const auto slot = static_cast<std::size_t>(tbb::this_task_arena::current_thread_index());
      const std::size_t worker = slot % owner_.count();
      const std::size_t core = (*pin_)[worker % pin_->size()];
      if (worker_pin.bind(core)) return;
      plain_log::warn(kLogTarget,
                      [&] { return fmt::format("failed to bind worker {} to CPU core {}", worker, core); });
    }

    Arena& owner_;
    std::optional<std::vector<std::size_t>> pin_;
  };

  std::size_t count_;
  tbb::global_control parallelism_;
  tbb::task_arena arena_;
  Observer observer_;  // last: detached first, while the arena still stands
};

ThreadPool::ThreadPool(std::unique_ptr<Arena> arena) : arena_(std::move(arena)) {}
ThreadPool::ThreadPool(ThreadPool&&) noexcept = default;
ThreadPool& ThreadPool::operator=(ThreadPool&&) noexcept = default;
ThreadPool::~ThreadPool() = default;

std::size_t ThreadPool::num_threads() const { return arena_->count(); }

bool ThreadPool::is_current_thread_worker() const { return arena_->holds_current_thread(); }

void ThreadPool::run_injected(void (*entry)(void*), void* context) const {
  std::exception_ptr failure;
  std::latch done(1);
  arena_->enqueue([&] {
    try {
      entry(context);
    } catch (...) {
      failure = std::current_exception();
    }
    done.count_down();
  });
  done.wait();
  if (failure) std::rethrow_exception(failure);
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
    return ThreadPool(std::make_unique<ThreadPool::Arena>(std::move(pin), count));
  } catch (const std::exception& e) {
    return std::unexpected(ThreadPoolInitError::BuildPool{e.what()});
  }
}

}  // namespace tarven_utils::thread_pool::native
