#pragma once

// Float32 input whose values are read through their strides, so a column of a
// larger array is taken without a copy.

#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// A float32 array is returned as it is, whatever its strides; any other array-like
/// value (float, nested sequence, array of another dtype) is converted by NumPy into
/// a new contiguous float32 array. A value NumPy cannot convert raises TypeError
/// naming the argument.
pybind11::array_t<float> float32_any_strides(pybind11::handle value, std::string_view name);

/// Raises TypeError "The given array is not contiguous" unless `array` is contiguous
/// in C or Fortran order.
void require_contiguous(const pybind11::array& array);

}  // namespace tarvensim_python::binding_kit
