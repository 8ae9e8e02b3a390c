#pragma once

// Per-world inputs read straight out of a strided array (a column of a larger
// array, a transpose, a reversed slice) without copying it first: one float per
// position (`StridedSlice`) or the N floats of one row per position
// (`StridedRows<N>`). Strides are in bytes and may be negative; a row stride of 0
// gives the same item at every position (one item for all worlds). Both are zip
// parts of the per-world loops: a length, the item of a position, a split.

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::internal {

/// The float at `at`. NumPy strides need not be multiples of the element size, so
/// the value is copied out rather than read through a float pointer.
inline float load_float(const std::byte* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

/// "mid > len" unless mid ≤ len: a split beyond the last position.
inline void check_split(std::size_t mid, std::size_t len) {
  if (mid > len) tarven_utils::fault("mid > len");
}

/// "index out of bounds: the len is {} but the index is {}" unless index < len.
inline void check_position(std::size_t index, std::size_t len) {
  if (index >= len) tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
}

/// `len` floats, the one of position p at data + p·stride.
class StridedSlice {
public:
  StridedSlice(const std::byte* data, std::size_t len, std::ptrdiff_t stride)
      : data_(data), len_(len), stride_(stride) {}

  std::size_t len() const { return len_; }

  float operator[](std::size_t p) const {
    check_position(p, len_);
    return load_float(data_ + static_cast<std::ptrdiff_t>(p) * stride_);
  }

  /// The first `mid` values and the rest, which starts `mid` strides further on.
  std::pair<StridedSlice, StridedSlice> split_at(std::size_t mid) && {
    check_split(mid, len_);
    return {StridedSlice(data_, mid, stride_),
            StridedSlice(data_ + static_cast<std::ptrdiff_t>(mid) * stride_, len_ - mid, stride_)};
  }

private:
  const std::byte* data_;
  std::size_t len_;
  std::ptrdiff_t stride_;
};

/// `rows` rows of `columns` floats; the item of position p is the first N values of
/// row p, value k at data + p·row_stride + k·column_stride. Reading a row of fewer
/// than N columns is a fault.
template <std::size_t N>
class StridedRows {
public:
  StridedRows(const std::byte* data, std::size_t rows, std::ptrdiff_t row_stride, std::size_t columns,
              std::ptrdiff_t column_stride)
      : data_(data), rows_(rows), row_stride_(row_stride), columns_(columns), column_stride_(column_stride) {}

  std::size_t len() const { return rows_; }

  std::array<float, N> operator[](std::size_t p) const {
    check_position(p, rows_);
    if (columns_ < N) tarven_utils::fault(fmt::format("StridedRows: a row of {} values cannot give {}", columns_, N));
    const std::byte* row = data_ + static_cast<std::ptrdiff_t>(p) * row_stride_;
    std::array<float, N> item;
    for (std::size_t k = 0; k < N; ++k) item[k] = load_float(row + static_cast<std::ptrdiff_t>(k) * column_stride_);
    return item;
  }

  /// The first `mid` rows and the rest, which starts `mid` row strides further on.
  std::pair<StridedRows, StridedRows> split_at(std::size_t mid) && {
    check_split(mid, rows_);
    return {StridedRows(data_, mid, row_stride_, columns_, column_stride_),
            StridedRows(data_ + static_cast<std::ptrdiff_t>(mid) * row_stride_, rows_ - mid, row_stride_, columns_,
                        column_stride_)};
  }

private:
  const std::byte* data_;
  std::size_t rows_;
  std::ptrdiff_t row_stride_;
  std::size_t columns_;
  std::ptrdiff_t column_stride_;
};

}  // namespace tarvensim_python::internal
