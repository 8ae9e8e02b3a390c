#include "tarven_log/sink/sink_guard.hpp"

namespace tarven_log::sink {

SinkGuard& SinkGuard::operator=(SinkGuard&& other) noexcept {
  if (this != &other) {
    unregister();
    registration_ = std::exchange(other.registration_, std::nullopt);
  }
  return *this;
}

void SinkGuard::unregister() noexcept {
  auto registration = std::exchange(registration_, std::nullopt);
  if (!registration) return;
  if (auto registry = registration->second.lock()) {
    // The sink is released here, after the registry's lock: its destructor may log.
    registry->remove(registration->first);
  }
}

}  // namespace tarven_log::sink
