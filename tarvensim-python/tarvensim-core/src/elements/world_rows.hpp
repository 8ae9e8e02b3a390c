#pragma once

// N floats per selected world, or one row of N for all of them, taken from a
// setter's value argument and read through the array's strides (a transpose or a
// slice of a larger array is read in place).

#include <cstddef>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "binding_kit/array_argument.hpp"
#include "data/scene_data.hpp"
#include "internal/strided_rows.hpp"

namespace tarvensim_python::elements {

struct WorldRows {
  /// The values; kept here so that they outlive the loop that reads them.
  binding_kit::HeldArray array;
  /// True: row i belongs to the i-th selected world; false: the one row to all.
  bool per_world = false;

  /// The zip part of the per-world loop: the rows through their strides, or the one
  /// row at each of `count` positions.
  template <std::size_t N>
  internal::StridedRows<N> rows(std::size_t count) const;
};

/// Reads `value` as a float32 array (any strides) of shape (columns,) or, for a
/// batched `data`, (*data.shape, columns): the full shape is compared
/// (binding_kit::check_shape), so a row count other than the worlds' is a ValueError.
WorldRows world_rows(const data::PySceneData& data, pybind11::handle value, std::string_view name,
                     std::size_t columns);

template <std::size_t N>
internal::StridedRows<N> WorldRows::rows(std::size_t count) const {
  const auto* data = reinterpret_cast<const std::byte*>(array.data());
  const auto last = array.ndim() - 1;
  const auto columns = static_cast<std::size_t>(array.shape(last));
  if (!per_world) return {data, count, 0, columns, array.strides(last)};
  return {data, static_cast<std::size_t>(array.shape(0)), array.strides(0), columns, array.strides(last)};
}

}  // namespace tarvensim_python::elements
