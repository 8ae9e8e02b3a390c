#include "tarven_log/subscriber.hpp"

#include <atomic>

namespace tarven_log {

namespace {
// Set once and never cleared or destroyed: the default subscriber lives until the
// process ends, also for events logged while static objects are destroyed, and events
// read it without taking a reference.
std::atomic<std::shared_ptr<Subscriber>*> global_subscriber{nullptr};
}  // namespace

std::expected<void, SetGlobalDefaultError> set_global_default(std::shared_ptr<Subscriber> subscriber) {
  auto* owner = new std::shared_ptr<Subscriber>(std::move(subscriber));
  std::shared_ptr<Subscriber>* expected = nullptr;
  if (!global_subscriber.compare_exchange_strong(expected, owner, std::memory_order_acq_rel)) {
    delete owner;
    return std::unexpected(SetGlobalDefaultError{});
  }
  return {};
}

Subscriber* global_default() {
  const std::shared_ptr<Subscriber>* owner = global_subscriber.load(std::memory_order_acquire);
  return owner != nullptr ? owner->get() : nullptr;
}

}  // namespace tarven_log
