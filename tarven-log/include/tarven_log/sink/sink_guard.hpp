#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "tarven_log/sink/sink_registry.hpp"

namespace tarven_log::sink {

/// The registration of one sink; unregisters it when destroyed (nothing happens if the
/// registry is already gone). Move-only.
class SinkGuard {
public:
  SinkGuard(std::uint64_t id, std::weak_ptr<SinkRegistry> registry)
      : registration_(std::in_place, id, std::move(registry)) {}
  SinkGuard(SinkGuard&& other) noexcept : registration_(std::exchange(other.registration_, std::nullopt)) {}
  SinkGuard& operator=(SinkGuard&& other) noexcept;
  SinkGuard(const SinkGuard&) = delete;
  SinkGuard& operator=(const SinkGuard&) = delete;
  ~SinkGuard() { unregister(); }

private:
  void unregister() noexcept;

  std::optional<std::pair<std::uint64_t, std::weak_ptr<SinkRegistry>>> registration_;
};

}  // namespace tarven_log::sink
