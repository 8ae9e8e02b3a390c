#pragma once

// Common run conditions.

#include <string>

#include "app_framework/app/system_config.hpp"

namespace app_framework::app {

/// True while the resource T exists.
template <class T>
Condition resource_exists() {
  return condition("resource_exists", [](std::optional<Res<T>> r) { return r.has_value(); });
}

/// True when the resource T was added or changed since the condition last ran.
template <class T>
Condition resource_changed() {
  return condition("resource_changed", [](std::optional<Res<T>> r) { return r && r->is_changed(); });
}

/// True on the first run only.
inline Condition run_once() {
  return condition("run_once", [](Local<bool> done) {
    if (*done) return false;
    *done = true;
    return true;
  });
}

}  // namespace app_framework::app
