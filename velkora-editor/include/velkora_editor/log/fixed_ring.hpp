#pragma once

// A first-in, first-out ring of at most `capacity` values, allocated once and never
// grown. Index 0 is the oldest value.

#include <cstddef>
#include <utility>
#include <vector>

#include "tarven_utils/fault.hpp"

namespace velkora_editor::log {

template <class T>
class FixedRing {
public:
  explicit FixedRing(std::size_t capacity) : slots_(capacity) {}

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return slots_.size(); }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == slots_.size(); }

  /// Faults "ring is full" when there is no room.
  void push_back(T value) {
    if (full()) tarven_utils::fault("ring is full");
    slots_[(head_ + size_) % slots_.size()] = std::move(value);
    ++size_;
  }
  /// Drops the oldest value; nothing when empty.
  void pop_front() {
    if (empty()) return;
    slots_[head_] = T{};
    head_ = (head_ + 1) % slots_.size();
    --size_;
  }
  void clear() {
    while (!empty()) pop_front();
    head_ = 0;
  }

  /// Faults "Out of bounds access" for an index past the end.
  T& operator[](std::size_t index) {
    if (index >= size_) tarven_utils::fault("Out of bounds access");
    return slots_[(head_ + index) % slots_.size()];
  }
  const T& operator[](std::size_t index) const { return const_cast<FixedRing&>(*this)[index]; }

private:
  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace velkora_editor::log
