#pragma once

// Contiguous items as a splittable value: `Slice<T>` reads them, `SliceMut<T>`
// writes them; both divide their span at `mid` without copying.

#include "tarven_utils/fault.hpp"

#include <cstddef>
#include <span>
#include <utility>

namespace velkora_parallel {

/// `E` is `const T` for a read-only slice and `T` for a writable one.
template <class E>
class BasicSlice {
public:
  BasicSlice() = default;
  explicit BasicSlice(std::span<E> items) : items_(items) {}

  std::size_t len() const { return items_.size(); }
  std::span<E> items() const { return items_; }
  E& operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  std::pair<BasicSlice, BasicSlice> split_at(std::size_t mid) const {
    tarven_utils::check(mid <= len(), "mid <= len()");
    return {BasicSlice(items_.first(mid)), BasicSlice(items_.subspan(mid))};
  }

private:
  std::span<E> items_;
};

template <class T>
using Slice = BasicSlice<const T>;

template <class T>
using SliceMut = BasicSlice<T>;

}  // namespace velkora_parallel
