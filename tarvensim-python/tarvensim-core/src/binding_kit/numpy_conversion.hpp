#pragma once

// Conversion of array-like input (numbers, nested lists and tuples, arrays of a
// numeric dtype) into a new float32 array through NumPy, refusing what NumPy would
// otherwise turn into numbers silently: None becomes NaN and text is parsed.

#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// `value` as a float32 array (a new one unless it already is one). Every element of a list or tuple
/// (at any depth) must be a real number for Python (a float, an int, a bool or an
/// object with `__float__` or `__index__`), and an array must have a boolean,
/// integer or floating dtype; otherwise, and for ragged sequences, TypeError
/// "argument '{name}': {reason}".
pybind11::array_t<float> converted_float32(pybind11::handle value, std::string_view name);

}  // namespace tarvensim_python::binding_kit
