#pragma once

// NumPy array checks shared by the batch methods: the shape texts and the caller's
// output arrays. Input arrays are converted by binding_kit/array_argument.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// A shape as a bracketed, comma-separated list: "[2, 7]", "[]".
std::string shape_text(std::span<const std::size_t> shape);

/// Whether a dtype holds numbers: a boolean, integer or floating kind.
bool numeric_kind(const pybind11::dtype& dtype);

/// The dtype of `array` as NumPy prints it: "float16", "<U1".
std::string dtype_text(const pybind11::array& array);

/// The dimensions of `array`.
std::vector<std::size_t> shape_of(const pybind11::array& array);

/// Checks a caller's output array before anything is read into it: float32
/// (TypeError "{name}: expected a numpy.ndarray of float32, got list"), exactly
/// `expected` (ValueError "output array shape {} does not match expected shape {}"),
/// C-contiguous, as it is written as rows of items (TypeError "The given array is not
/// contiguous"), and writeable.
pybind11::array_t<float> checked_out_array(pybind11::handle out, std::span<const std::size_t> expected,
                                           std::string_view name);

}  // namespace tarvensim_python::binding_kit
