#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "tarven_log/sink/log_sink.hpp"

namespace tarven_log::sink {

/// The registered sinks by registration id. Ids count up from 0 and are never reused.
class SinkRegistry {
public:
  /// Registers `sink` under the next id and returns the id.
  std::uint64_t insert(std::shared_ptr<LogSink> sink);

  /// Unregisters the sink of `id` and hands it back (null if there is none), so that it
  /// is released outside the lock.
  std::shared_ptr<LogSink> remove(std::uint64_t id);

  /// A copy of the current sinks in the map's order, taken under the read lock.
  std::vector<std::shared_ptr<LogSink>> snapshot() const;

private:
  mutable std::shared_mutex lock_;
  std::unordered_map<std::uint64_t, std::shared_ptr<LogSink>> sinks_;
  std::atomic<std::uint64_t> next_id_{0};
};

}  // namespace tarven_log::sink
