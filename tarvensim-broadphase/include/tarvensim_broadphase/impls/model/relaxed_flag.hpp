#pragma once

#include <atomic>

namespace tarvensim_broadphase::impls::model {

/// A switch that the application may flip between steps while other threads step
/// other worlds of the same model. Reads and writes are relaxed atomics: a stepping
/// thread sees the new value at some step after the flip, and no other memory is
/// ordered by it. Reads and writes like a plain `bool`.
class RelaxedFlag {
public:
  RelaxedFlag(bool value = false) : value_(value) {}  // NOLINT: converts like a bool
  RelaxedFlag(const RelaxedFlag& other) : value_(other.load()) {}
  RelaxedFlag& operator=(const RelaxedFlag& other) {
    store(other.load());
    return *this;
  }
  RelaxedFlag& operator=(bool value) {
    store(value);
    return *this;
  }

  operator bool() const { return load(); }  // NOLINT: reads like a bool
  bool load() const { return value_.load(std::memory_order_relaxed); }
  void store(bool value) { value_.store(value, std::memory_order_relaxed); }

private:
  std::atomic<bool> value_;
};

}  // namespace tarvensim_broadphase::impls::model
