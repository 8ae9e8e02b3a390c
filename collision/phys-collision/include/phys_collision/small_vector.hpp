#pragma once

// A growable array that keeps its first N elements inline and moves to the heap only
// beyond them, so short lists (the contacts of one concave pair, the reduction's
// candidates) cost no allocation. Once spilled, the heap storage stays until the
// vector is destroyed: clearing keeps it for the next fill.

#include <array>
#include <cstddef>
#include <vector>

namespace phys_collision {

template <class T, std::size_t N>
class SmallVector {
public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  /// True once the elements live on the heap.
  bool spilled() const { return spilled_; }

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }

  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  void push_back(const T& value) {
    if (!spilled_ && size_ == N) {
      heap_.reserve(2 * N);
      heap_.assign(inline_.begin(), inline_.end());
      spilled_ = true;
    }
    if (spilled_) {
      heap_.push_back(value);
    } else {
      inline_[size_] = value;
    }
    ++size_;
  }

  /// Removes element `index`; the later elements move down one place, keeping order.
  void erase(std::size_t index) {
    T* items = data();
    for (std::size_t i = index + 1; i < size_; ++i) items[i - 1] = items[i];
    if (spilled_) heap_.pop_back();
    --size_;
  }

  /// Forgets the elements; the storage (inline or heap) stays.
  void clear() {
    heap_.clear();
    size_ = 0;
  }

private:
  T* data() { return spilled_ ? heap_.data() : inline_.data(); }
  const T* data() const { return spilled_ ? heap_.data() : inline_.data(); }

  std::array<T, N> inline_{};
  std::vector<T> heap_;
  std::size_t size_ = 0;
  bool spilled_ = false;
};

}  // namespace phys_collision
