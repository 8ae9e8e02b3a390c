#pragma once

// A change flag shared between the main world and the render world: set in the main
// world, swapped to false by extraction (which sets the render world's twin), cleared by
// the render pass when its work is done. Relaxed atomics: the extract step orders the
// worlds, not the flag.

#include <atomic>

namespace render_toolkit::shader {

class ChangeFlag {
public:
  ChangeFlag() : value_(false) {}
  explicit ChangeFlag(bool set) : value_(set) {}
  ChangeFlag(const ChangeFlag& other) : value_(other.load()) {}
  ChangeFlag& operator=(const ChangeFlag& other) {
    store(other.load());
    return *this;
  }

  bool load() const { return value_.load(std::memory_order_relaxed); }
  void store(bool value) const { value_.store(value, std::memory_order_relaxed); }
  /// Stores `value` and returns what was there.
  bool swap(bool value) const { return value_.exchange(value, std::memory_order_relaxed); }

private:
  mutable std::atomic<bool> value_;
};

}  // namespace render_toolkit::shader
