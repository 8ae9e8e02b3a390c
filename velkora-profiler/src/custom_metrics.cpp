/*
 * Holds the single sample cache of the process, built on first use by double-checked locking;
 * every accessor ends in get_or_init_metrics_cache.
 */
#include "velkora_profiler/custom_metrics.hpp"

#include <atomic>
#include <mutex>

namespace velkora_profiler::custom_metrics::enable {

namespace {

constexpr std::size_t kDefaultCapacity = 10000;

// Created once and never destroyed: producers may still push while the process
// exits.
std::atomic<MetricsCache*> cache{nullptr};
std::mutex creation;

}  // namespace

MetricsCache& get_or_init_metrics_cache(std::size_t capacity) {
  // Acquire pairs with the release store below: whoever sees the pointer also sees a fully built
  // queue.
  if (MetricsCache* existing = cache.load(std::memory_order_acquire)) return *existing;
  std::lock_guard lock(creation);
  // Looked up again because another thread may have created the cache while this one waited for
  // the lock.
  MetricsCache* created = cache.load(std::memory_order_relaxed);
  if (created == nullptr) {
    // When the constructor faults on capacity 0, cache stays null and a later call can still
    // create it.
    created = new MetricsCache(capacity);
    cache.store(created, std::memory_order_release);
  }
  return *created;
}

MetricsCache& get_metrics_cache() { return get_or_init_metrics_cache(kDefaultCapacity); }

MetricsCache& drain_metrics_cache() { return get_metrics_cache(); }

}  // namespace velkora_profiler::custom_metrics::enable
