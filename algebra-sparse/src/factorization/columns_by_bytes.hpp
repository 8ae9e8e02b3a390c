#pragma once

// Column addresses of a column-major float matrix with the stride kept in bytes.

#include <cstdint>

#include "algebra_sparse/dense.hpp"

namespace algebra_sparse::factorization::detail {

/// Column c of a column-major matrix, the stride kept in bytes: each column's address one
/// multiplication and one addition, which spares the row walks a scaling per entry.
struct ColumnsByBytes {
  char* bytes;
  std::uint64_t stride;

  float* operator()(std::uint64_t c) const { return reinterpret_cast<float*>(bytes + c * stride); }
  /// c ↦ &column(c)[r]: the entries of row r as many bytes apart as the columns.
  auto row(std::uint64_t r) const {
    return [start = bytes + r * sizeof(float), stride = stride](std::uint64_t c) {
      return reinterpret_cast<float*>(start + c * stride);
    };
  }
};

inline ColumnsByBytes column_pointers_by_bytes(DMatrixViewMut<float>& m) {
  return {reinterpret_cast<char*>(m.data()), static_cast<std::uint64_t>(m.outerStride()) * sizeof(float)};
}

}  // namespace algebra_sparse::factorization::detail
