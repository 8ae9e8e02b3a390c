#pragma once

#include "tarven_log/event.hpp"

namespace tarven_log {

/// One layer of a `LayeredSubscriber`: it may veto events (a filter), act on the events
/// every layer let through (sinks, console), or both. By default it does neither.
class Layer {
public:
  virtual ~Layer() = default;
  virtual bool enabled(const Metadata&) const { return true; }
  virtual void on_event(const Event&) {}
};

}  // namespace tarven_log
