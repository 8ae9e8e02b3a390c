// The pool as a oneTBB arena, and what oneTBB needs around it: a check that its
// threads can start, and the memory of whether it has started before a fork().

#include "cpu_affinity.hpp"
#include "pool_backend.hpp"
#include "sanitizer_handoff.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/thread_pool_join.hpp"
#include "thread_start_probe.hpp"

#include <dirent.h>
#include <pthread.h>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#include <oneapi/tbb/task_scheduler_observer.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <latch>
#include <thread>

namespace tarven_utils::thread_pool::native {

namespace {

/// The arena whose slot the current thread holds as a worker, if it is one of ours.
thread_local const void* current_arena = nullptr;

/// This worker's binding to a core of the arena it serves, with the mask it had
/// before; the mask is put back when it leaves, because oneTBB threads move on to
/// serve other arenas.
thread_local cpu_affinity::WorkerPin worker_pin;

/// Set once an arena of ours exists in this process. oneTBB keeps its workers, its
/// thread server and their bookkeeping for the life of the process and has no fork
/// handling: a child forked after that believes in workers it does not have, waits
/// for them forever, and would join them at exit.
std::atomic<bool> onetbb_started{false};

/// Whether the process had threads beside the forking one when fork() began. oneTBB
/// may have been started by another library (a decomposition's volumes, the render
/// service) without any arena of ours, and gives no way to ask; its workers, once
/// started, live as long as the process, so a process that never had a second thread
/// has none of them.
bool other_threads_at_fork = false;

/// Passed on to every child forked after oneTBB may have started, and from it to its
/// own children.
bool onetbb_lost_to_fork = false;

/// Whether /proc/self/task lists a thread beside the calling one (true when it cannot
/// be read).
bool has_other_threads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return true;
  std::size_t threads = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++threads;
  }
  closedir(tasks);
  return threads > 1;
}

/// Runs in the parent before every fork().
void note_threads_before_fork() { other_threads_at_fork = has_other_threads(); }

/// Runs in the child of every fork(), on its only thread.
void note_fork_in_child() {
  if (onetbb_started.load(std::memory_order_relaxed) || other_threads_at_fork) onetbb_lost_to_fork = true;
}

struct ForkHandler {
  ForkHandler() {
    check(pthread_atfork(&note_threads_before_fork, nullptr, &note_fork_in_child) == 0, "pthread_atfork succeeded");
  }
};
const ForkHandler fork_handler;

/// The oneTBB pieces of a pool, at a fixed address for the observer and the marker.
///
/// The arena admits `count` workers and reserves no slot for outside threads, so
/// only oneTBB workers ever run its work: outside callers queue jobs and wait. oneTBB
/// hands an arena no more workers than max_allowed_parallelism − 1, hence the live
/// global_control of at least count + 1 (never below the default, so that other
/// users of oneTBB in the process are not throttled by this pool).
class OnetbbArena final : public PoolBackend {
public:
  OnetbbArena(std::optional<cpu_affinity::CoreIds> pin, std::size_t count)
      : count_(count),
        parallelism_(tbb::global_control::max_allowed_parallelism,
                     std::max<std::size_t>(count + 1, static_cast<std::size_t>(tbb::info::default_concurrency()))),
        arena_(static_cast<int>(count), /*reserved_for_masters=*/0),
        observer_(*this, std::move(pin)) {
    arena_.initialize();
    observer_.observe(true);
  }

  std::size_t count() const override { return count_; }

  bool holds_current_thread() const override { return current_arena == this; }

  std::optional<std::size_t> current_worker() const override {
    if (!holds_current_thread()) return std::nullopt;
    return worker_of_slot(static_cast<std::size_t>(tbb::this_task_arena::current_thread_index()));
  }

  void run_and_wait(PairedJob job) override {
    // The latch's count-down and wait order the job's end for ThreadSanitizer; its
    // start passes through oneTBB's queue.
    std::latch done(1);
    handoff_release(&done);
    arena_.enqueue([&] {
      handoff_acquire(&done);
      job.run(job.context);
      done.count_down();
    });
    done.wait();
  }

private:
  /// The worker index of an arena slot: the slot index, except that oneTBB gives every
  /// arena at least two slots: the single worker of a one-worker pool may hold slot 1,
  /// and is worker 0 all the same.
  std::size_t worker_of_slot(std::size_t slot) const { return slot % count_; }

  /// Marks (and pins) each worker when it takes a slot of the arena, before it takes
  /// any work, and unmarks (and unpins) it when it leaves. Workers are shared
  /// between arenas, so this happens on every entry, by the slot held this time.
  class Observer : public tbb::task_scheduler_observer {
  public:
    Observer(OnetbbArena& owner, std::optional<cpu_affinity::CoreIds> pin)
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
    /// Binds worker i to core pin[i mod pin length].
    void pin_current_worker() {
      const std::size_t worker =
          owner_.worker_of_slot(static_cast<std::size_t>(tbb::this_task_arena::current_thread_index()));
      const std::size_t core = (*pin_)[worker % pin_->size()];
      if (!worker_pin.bind(core)) warn_unpinned(worker, core);
    }

    OnetbbArena& owner_;
    std::optional<cpu_affinity::CoreIds> pin_;
  };

  std::size_t count_;
  tbb::global_control parallelism_;
  tbb::task_arena arena_;
  Observer observer_;  // last: detached first, while the arena still stands
};

}  // namespace

StartedBackend start_onetbb_backend(std::optional<cpu_affinity::CoreIds> pin, std::size_t count) {
  // oneTBB starts its workers later, when work arrives, and terminates the process
  // when one of them cannot start. So the threads are tried here first: `count`
  // threads of its worker stack size, all alive at once, and beside them the address
  // space of the allocator arenas the workers will make (glibc gives each thread that
  // allocates an arena of 64 MiB of address space, up to eight per core, and an arena
  // made first would take the room of a stack). If the memory or thread limits of the
  // process do not allow that, building fails with the reason instead. (Memory the
  // process takes otherwise after this check can still end it in oneTBB.)
  constexpr std::size_t kArenaAddressSpace = std::size_t{64} << 20;
  const std::size_t arenas = std::min<std::size_t>(count, 8 * std::max(1u, std::thread::hardware_concurrency()));
  const auto stack_size = tbb::global_control::active_value(tbb::global_control::thread_stack_size);
  if (auto probed = probe_thread_starts(count, stack_size, arenas * kArenaAddressSpace); !probed) {
    return std::unexpected(threads_cannot_start(count, probed.error()));
  }
  // Before the arena: a fork() from here on must not trust oneTBB in the child.
  onetbb_started.store(true, std::memory_order_relaxed);
  return std::make_unique<OnetbbArena>(std::move(pin), count);
}

bool onetbb_usable() { return !onetbb_lost_to_fork; }

void onetbb_join(PairedJob a, PairedJob b) {
  tbb::task_group group;
  // Neither job throws, so the group never cancels.
  handoff_release(&group);
  group.run([b, &group] {
    handoff_acquire(&group);
    b.run(b.context);
    handoff_release(&group);
  });
  a.run(a.context);
  group.wait();
  handoff_acquire(&group);
}

}  // namespace tarven_utils::thread_pool::native
