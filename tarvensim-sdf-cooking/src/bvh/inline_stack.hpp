#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace tarvensim_sdf_cooking::bvh {

/// A last-in-first-out stack that holds its first N entries in place and only then
/// grows on the heap, so that traversals of ordinary hierarchies never allocate.
template <typename T, std::size_t N = 64>
class InlineStack {
public:
  void push(const T& value) {
    if (size_ < N) {
      inline_[size_] = value;
    } else {
      spill_.push_back(value);
    }
    ++size_;
  }

  /// Removes and returns the newest entry; the stack must not be empty.
  T pop() {
    --size_;
    if (size_ < N) return inline_[size_];
    T value = spill_.back();
    spill_.pop_back();
    return value;
  }

  bool empty() const { return size_ == 0; }

private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  std::size_t size_ = 0;
};

}  // namespace tarvensim_sdf_cooking::bvh
