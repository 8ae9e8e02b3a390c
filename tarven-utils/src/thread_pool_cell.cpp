// The process-wide cell of the shared pool and the two roads that fill it: implicit
// creation by the first `thread_pool()` and explicit creation by `init`.

#include "cpu_affinity.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace tarven_utils::thread_pool::native {

namespace {

using cpu_affinity::CoreIds;

/// Empty until the pool exists, then the pool for the rest of the process (never
/// freed: workers may still be running when static destructors run). Reading a
/// filled cell takes no lock.
std::atomic<ThreadPool*> THREAD_POOL{nullptr};

/// Once-guard of the implicit creation: concurrent first callers of `thread_pool()`
/// wait for the one that builds. `init` does not take it; it races at the swap.
std::mutex implicit_creation;

/// Installs `pool` unless the cell is filled; returns the pool in the cell and
/// whether it is `pool`. A losing pool is shut down here.
std::pair<ThreadPool*, bool> offer(ThreadPool pool) {
  auto* candidate = new ThreadPool(std::move(pool));
  ThreadPool* installed = nullptr;
  if (THREAD_POOL.compare_exchange_strong(installed, candidate, std::memory_order_acq_rel)) return {candidate, true};
  delete candidate;
  return {installed, false};
}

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
  if (ThreadPool* pool = THREAD_POOL.load(std::memory_order_acquire)) return *pool;
  std::lock_guard lock(implicit_creation);
  if (ThreadPool* pool = THREAD_POOL.load(std::memory_order_acquire)) return *pool;
  const auto available = cpu_affinity::available_core_ids();
  auto built = listed(available) ? build_thread_pool(available, available->size())
                                 : build_thread_pool(std::nullopt, default_count(available));
  if (!built) fault("failed to initialize shared worker thread pool: " + built.error().debug());
  // A concurrent `init` may have won meanwhile; then its pool is the shared one.
  return *offer(std::move(*built)).first;
}

std::expected<void, ThreadPoolInitError> init(ThreadPoolOptions options) {
  if (THREAD_POOL.load(std::memory_order_acquire)) return std::unexpected(ThreadPoolInitError::AlreadyInitialized{});
  const auto available = cpu_affinity::available_core_ids();
  const std::size_t count = options.num_threads.value_or(0) != 0 ? *options.num_threads : default_count(available);
  auto pin = pin_list(options, available);
  if (!pin) return std::unexpected(pin.error());
  auto built = build_thread_pool(std::move(*pin), count);
  if (!built) return std::unexpected(built.error());
  if (!offer(std::move(*built)).second) return std::unexpected(ThreadPoolInitError::AlreadyInitialized{});
  return {};
}

}  // namespace tarven_utils::thread_pool::native
