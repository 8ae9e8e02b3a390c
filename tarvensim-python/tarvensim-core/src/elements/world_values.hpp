#pragma once

// One float per selected world, or one float for all of them, taken from a
// setter's value argument and read through the array's stride.

#include <cstddef>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "binding_kit/array_argument.hpp"
#include "data/scene_data.hpp"
#include "internal/strided_rows.hpp"

namespace tarvensim_python::elements {

struct WorldValues {
  /// The values; kept here so that they outlive the loop that reads them.
  binding_kit::HeldArray array;
  /// True: value i belongs to the i-th selected world; false: the one value to all.
  bool per_world = false;

  /// The zip part of the per-world loop: the values through their stride, or the
  /// one value at each of `count` positions.
  internal::StridedSlice slice(std::size_t count) const;
};

/// Reads `value` as a float32 array of shape () or, for a batched `data`,
/// data.shape (ValueError naming `name` otherwise, see binding_kit::check_shape).
/// Per-world values are read through their stride unless `contiguous_rows`, which
/// takes them in C order (one copy of an array whose values are not contiguous).
WorldValues world_values(const data::PySceneData& data, pybind11::handle value, std::string_view name,
                         bool contiguous_rows);

}  // namespace tarvensim_python::elements
