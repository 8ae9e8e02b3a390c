#pragma once

// A flat array of per-item records of equal size (e.g. one row of values per
// world), split and walked one chunk at a time. Item i is
// data[i·chunk_size, (i+1)·chunk_size).

#include "tarven_utils/fault.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <ranges>
#include <span>
#include <utility>

namespace velkora_parallel {

/// `E` is `const T` for a read-only view and `T` for a writable one.
template <class E>
class BasicChunkedSlice {
public:
  /// Faults with "assertion failed: chunk_size > 0", and with "data length {} is not
  /// divisible by chunk size {}" when the data does not hold whole chunks.
  BasicChunkedSlice(std::span<E> data, std::size_t chunk_size) : data_(data), chunk_size_(chunk_size) {
    tarven_utils::check(chunk_size > 0, "chunk_size > 0");
    if (data.size() % chunk_size != 0) {
      tarven_utils::fault(fmt::format("data length {} is not divisible by chunk size {}", data.size(), chunk_size));
    }
  }

  /// The number of chunks.
  std::size_t len() const { return data_.size() / chunk_size_; }
  std::size_t chunk_size() const { return chunk_size_; }
  std::span<E> data() const { return data_; }

  std::span<E> operator[](std::size_t i) const { return data_.subspan(i * chunk_size_, chunk_size_); }

  /// The chunks in order, each a span of `chunk_size()` items.
  auto chunks() const {
    return std::views::iota(std::size_t{0}, len()) |
           std::views::transform([self = *this](std::size_t i) { return self[i]; });
  }

  /// The first `mid` chunks and the rest: the data divided at mid·chunk_size.
  std::pair<BasicChunkedSlice, BasicChunkedSlice> split_at(std::size_t mid) const {
    tarven_utils::check(mid <= len(), "mid <= len()");
    const std::size_t at = mid * chunk_size_;
    return {BasicChunkedSlice(data_.first(at), chunk_size_), BasicChunkedSlice(data_.subspan(at), chunk_size_)};
  }

private:
  std::span<E> data_;
  std::size_t chunk_size_;
};

template <class T>
using ChunkedSlice = BasicChunkedSlice<const T>;

template <class T>
using ChunkedSliceMut = BasicChunkedSlice<T>;

}  // namespace velkora_parallel
