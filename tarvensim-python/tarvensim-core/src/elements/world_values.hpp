#pragma once

// One float per selected world, or one float for all of them, taken from a
// setter's value argument.

#include <span>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include "data/scene_data.hpp"

namespace tarvensim_python::elements {

struct WorldValues {
  std::vector<float> values;
  /// True: values[i] belongs to the i-th selected world; false: values[0] to all.
  bool per_world = false;

  std::span<const float> span() const { return values; }
};

/// Reads `value` as a float32 array of shape () or, for a batched `data`, (N,)
/// (ValueError with the shape texts otherwise). A single value must sit in
/// contiguous memory; per-world values must too when `contiguous_rows`, else they
/// are read through their stride. Contiguity failures raise TypeError "The given
/// array is not contiguous". N is checked against the worlds when they are written.
WorldValues world_values(const data::PySceneData& data, pybind11::handle value, std::string_view name,
                         bool contiguous_rows);

}  // namespace tarvensim_python::elements
