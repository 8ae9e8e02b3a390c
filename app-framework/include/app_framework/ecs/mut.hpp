#pragma once

// Mutable access to a component or resource. Reaching the value for writing
// (`*`, `->`, `get_mut`) stamps it changed; `read` and `set_if_neq` with an equal
// value do not.

#include <utility>

#include "app_framework/ecs/tick.hpp"

namespace app_framework::ecs {

template <class T>
class Mut {
public:
  Mut(T& value, ComponentTicks& ticks, Tick last_run, Tick this_run)
      : value_(&value), ticks_(&ticks), last_run_(last_run), this_run_(this_run) {}

  T& operator*() { return get_mut(); }
  T* operator->() { return &get_mut(); }
  T& get_mut() {
    ticks_->changed = this_run_;
    return *value_;
  }
  const T& read() const { return *value_; }

  /// Assigns `value` and stamps a change only when it differs from the current one;
  /// returns whether it did.
  bool set_if_neq(T value) {
    if (*value_ == value) return false;
    get_mut() = std::move(value);
    return true;
  }

  bool is_added() const { return ticks_->is_added(last_run_, this_run_); }
  bool is_changed() const { return ticks_->is_changed(last_run_, this_run_); }

private:
  T* value_;
  ComponentTicks* ticks_;
  Tick last_run_;
  Tick this_run_;
};

/// Read access to a component or resource, with its change state.
template <class T>
class Ref {
public:
  Ref(const T& value, const ComponentTicks& ticks, Tick last_run, Tick this_run)
      : value_(&value), ticks_(&ticks), last_run_(last_run), this_run_(this_run) {}

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_; }
  bool is_added() const { return ticks_->is_added(last_run_, this_run_); }
  bool is_changed() const { return ticks_->is_changed(last_run_, this_run_); }

private:
  const T* value_;
  const ComponentTicks* ticks_;
  Tick last_run_;
  Tick this_run_;
};

}  // namespace app_framework::ecs
