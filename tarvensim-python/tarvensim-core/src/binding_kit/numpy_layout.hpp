#pragma once

// Array layout through NumPy's own C API: the flags a call that reads memory in place
// needs, and the one cast copy into that layout.

#include <pybind11/numpy.h>

namespace tarvensim_python::binding_kit {

/// Whether the elements of `array` sit at addresses aligned for their dtype.
bool is_aligned(const pybind11::array& array);

/// `array` as a base-class ndarray of the native `dtype`, C-contiguous and aligned:
/// `array` itself where it is one already, else a copy cast as
/// `numpy.ndarray.astype(dtype, order="C", casting="unsafe")` casts.
pybind11::array c_order_array(const pybind11::array& array, const pybind11::dtype& dtype);

}  // namespace tarvensim_python::binding_kit
