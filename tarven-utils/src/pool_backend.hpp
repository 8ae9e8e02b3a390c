#pragma once

// The two ways a worker pool runs its workers, behind one interface: a oneTBB arena,
// and a fork-join pool of its own threads for a process where oneTBB cannot run.

#include "cpu_affinity.hpp"
#include "tarven_utils/thread_pool_join.hpp"

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace tarven_utils::thread_pool::native {

class PoolBackend {
public:
  virtual ~PoolBackend() = default;

  /// The number of workers.
  virtual std::size_t count() const = 0;

  /// True on a thread that currently works for this pool.
  virtual bool holds_current_thread() const = 0;

  /// The index (below `count`) of the worker the calling thread is, the one its pin
  /// follows; none on a thread that does not work for this pool.
  virtual std::optional<std::size_t> current_worker() const = 0;

  /// Queues `job` into the pool (called from outside it) and returns once a worker
  /// has run it.
  virtual void run_and_wait(PairedJob job) = 0;
};

using StartedBackend = std::expected<std::unique_ptr<PoolBackend>, std::string>;

/// A oneTBB arena of `count` workers; the error says why its threads cannot start.
StartedBackend start_onetbb_backend(std::optional<cpu_affinity::CoreIds> pin, std::size_t count);

/// A pool of `count` threads of its own; the error says why they cannot start.
StartedBackend start_own_backend(std::optional<cpu_affinity::CoreIds> pin, std::size_t count);

/// False in a process forked (it or an ancestor) after oneTBB's workers may have
/// started: after an arena of ours, or while any other thread ran. oneTBB's scheduler
/// there may still count on workers that do not exist.
bool onetbb_usable();

/// `join` on a thread that is not a worker of an own-thread pool.
void onetbb_join(PairedJob a, PairedJob b);

/// The error of a pool whose `count` threads cannot all start, for `why`.
std::string threads_cannot_start(std::size_t count, const std::string& why);

/// Logs that worker `worker` runs unpinned, because core `core` refused it.
void warn_unpinned(std::size_t worker, std::size_t core);

}  // namespace tarven_utils::thread_pool::native
