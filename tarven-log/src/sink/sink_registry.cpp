/*
 * Keeps registered sinks by id under a lock that snapshots share and changes hold alone.
 */
#include "tarven_log/sink/sink_registry.hpp"

#include <mutex>

namespace tarven_log::sink {

std::uint64_t SinkRegistry::insert(std::shared_ptr<LogSink> sink) {
  // Relaxed order is enough, as the counter only has to give unique ids; the lock guards the map.
  const std::uint64_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
  std::unique_lock lock(lock_);
  sinks_.emplace(id, std::move(sink));
  return id;
}

std::shared_ptr<LogSink> SinkRegistry::remove(std::uint64_t id) {
  std::unique_lock lock(lock_);
  auto node = sinks_.extract(id);
  return node.empty() ? nullptr : std::move(node.mapped());
}

// The copies keep a sink alive during delivery, so one removed meanwhile may still get that event.
std::vector<std::shared_ptr<LogSink>> SinkRegistry::snapshot() const {
  std::shared_lock lock(lock_);
  std::vector<std::shared_ptr<LogSink>> sinks;
  sinks.reserve(sinks_.size());
  for (const auto& [id, sink] : sinks_) sinks.push_back(sink);
  return sinks;
}

}  // namespace tarven_log::sink
