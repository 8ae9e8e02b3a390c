// The process-wide cell of the shared pool and the two roads that fill it: implicit
// creation by the first `thread_pool()` and explicit creation by `init`; and the
// cell's side of fork(), which empties it in the child.

#include "cpu_affinity.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/thread_pool.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarven_utils::thread_pool::native {

namespace {

using cpu_affinity::CoreIds;

/// A pool with the pin list and count it was built from.
struct Installed {
  ThreadPool pool;
  std::optional<CoreIds> pin;
  std::size_t count;
};

/// Empty until the pool exists, then the pool for the rest of the process (never
/// freed: workers may still be running when static destructors run). Reading a
/// filled cell takes no lock.
std::atomic<Installed*> THREAD_POOL{nullptr};

/// In a process forked from one whose pool existed, that pool, whose threads are not
/// here: its object is never touched again, only its pin list and count are copied.
const Installed* forked_from = nullptr;

/// Once-guard of the implicit creation: concurrent first callers of `thread_pool()`
/// wait for the one that builds. `init` does not take it; it races at the swap.
std::mutex implicit_creation;

/// Builds a pool and installs it unless the cell is filled; returns the pool in the
/// cell and whether it is the one built here (a losing pool is shut down here), or
/// why the pool could not be built.
std::expected<std::pair<ThreadPool*, bool>, ThreadPoolInitError> build_and_offer(std::optional<CoreIds> pin,
                                                                                  std::size_t count) {
  auto built = build_thread_pool(pin, count);
  if (!built) return std::unexpected(built.error());
  auto* candidate = new Installed{std::move(*built), std::move(pin), count};
  Installed* installed = nullptr;
  if (THREAD_POOL.compare_exchange_strong(installed, candidate, std::memory_order_acq_rel)) {
    return std::pair{&candidate->pool, true};
  }
  delete candidate;
  return std::pair{&installed->pool, false};
}

// fork() copies the cell but none of the pool's threads. The child therefore empties
// the cell, and keeps the parent's pool to copy its shape. A fork while another thread
// holds the creation guard would leave it locked in the child: the guard is taken
// around the fork.
void lock_creation_for_fork() { implicit_creation.lock(); }

void unlock_creation_in_parent() { implicit_creation.unlock(); }

void empty_cell_in_child() {
  if (const Installed* parent = THREAD_POOL.exchange(nullptr, std::memory_order_relaxed)) forked_from = parent;
  implicit_creation.unlock();
}

struct ForkHandlers {
  ForkHandlers() {
    check(pthread_atfork(&lock_creation_for_fork, &unlock_creation_in_parent, &empty_cell_in_child) == 0,
          "pthread_atfork succeeded");
  }
};
const ForkHandlers fork_handlers;

bool listed(const std::optional<CoreIds>& ids) { return ids && !ids->empty(); }

/// One worker per available core; else the usable logical CPUs, at least one.
std::size_t default_count(const std::optional<CoreIds>& available) {
  if (listed(available)) return available->size();
  return std::max(1u, std::thread::hardware_concurrency());
}

/// The pin list `init` builds with, or why the given core ids cannot be used.
std::expected<std::optional<CoreIds>, ThreadPoolInitError> pin_list(const ThreadPoolOptions& options,
                                                                     const std::optional<CoreIds>& available) {
  const bool explicit_count = options.num_threads.value_or(0) != 0;
  if (!options.core_ids) {
    // The default policy pins one worker per available core; an explicit count
    // leaves the workers with the process's own affinity.
    if (explicit_count || !listed(available)) return std::nullopt;
    return available;
  }
  const CoreIds& requested = *options.core_ids;
  if (requested.empty()) return std::unexpected(ThreadPoolInitError::EmptyCoreIds{});
  if (!available) return std::unexpected(ThreadPoolInitError::NoAvailableCoreIds{});
  for (std::size_t id : requested) {
    if (!std::binary_search(available->begin(), available->end(), id)) {
      return std::unexpected(ThreadPoolInitError::UnknownCoreId{id});
    }
  }
  return requested;
}

}  // namespace

ThreadPool& thread_pool() {
  if (Installed* installed = THREAD_POOL.load(std::memory_order_acquire)) return installed->pool;
  std::lock_guard lock(implicit_creation);
  if (Installed* installed = THREAD_POOL.load(std::memory_order_acquire)) return installed->pool;
  auto offered = [&] {
    if (forked_from) return build_and_offer(forked_from->pin, forked_from->count);
    const auto available = cpu_affinity::available_core_ids();
    return listed(available) ? build_and_offer(available, available->size())
                             : build_and_offer(std::nullopt, default_count(available));
  }();
  if (!offered) fault("failed to initialize shared worker thread pool: " + offered.error().debug());
  // A concurrent `init` may have won meanwhile; then its pool is the shared one.
  return *offered->first;
}

std::expected<void, ThreadPoolInitError> init(ThreadPoolOptions options) {
  if (THREAD_POOL.load(std::memory_order_acquire)) return std::unexpected(ThreadPoolInitError::AlreadyInitialized{});
  const auto available = cpu_affinity::available_core_ids();
  const std::size_t count = options.num_threads.value_or(0) != 0 ? *options.num_threads : default_count(available);
  auto pin = pin_list(options, available);
  if (!pin) return std::unexpected(pin.error());
  auto offered = build_and_offer(std::move(*pin), count);
  if (!offered) return std::unexpected(offered.error());
  if (!offered->second) return std::unexpected(ThreadPoolInitError::AlreadyInitialized{});
  return {};
}

}  // namespace tarven_utils::thread_pool::native
