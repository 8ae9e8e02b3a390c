#pragma once

// The process-wide default subscriber of the logging facade.

#include <expected>
#include <memory>
#include <string>

#include "tarven_log/event.hpp"

namespace tarven_log {

/// Receiver of the facade's events. Called from any thread at the same time.
class Subscriber {
public:
  virtual ~Subscriber() = default;
  /// Whether an event of this call site would be recorded; asked before the event's
  /// fields are formatted.
  virtual bool enabled(const Metadata& metadata) const = 0;
  /// Records an event that `enabled` let through.
  virtual void event(const Event& event) = 0;
};

/// The slot already holds a subscriber.
class SetGlobalDefaultError {
public:
  const std::string& message() const { return message_; }

private:
  std::string message_ = "a process-wide default subscriber has already been set";
};

/// Makes `subscriber` the process-wide default. The slot is set at most once; the
/// subscriber then lives until the process ends.
std::expected<void, SetGlobalDefaultError> set_global_default(std::shared_ptr<Subscriber> subscriber);

/// The process-wide default subscriber, or null while none is set.
Subscriber* global_default();

}  // namespace tarven_log
