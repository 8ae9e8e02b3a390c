#pragma once

// NumPy array checks shared by every batch method: the shape texts, the choice
// between one item for all worlds and one item per world, contiguity, and the
// conversion of array-like input to float32.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// A shape as a bracketed, comma-separated list: "[2, 7]", "[]".
std::string shape_text(std::span<const std::size_t> shape);

/// The dimensions of `array`.
std::vector<std::size_t> shape_of(const pybind11::array& array);

/// Whether an input of shape `shape` holds one item per world (true: rows along
/// the first dimension) or one item for all worlds (false). One world
/// (`batch_allowed` false) takes exactly the item shape. A batch takes the item
/// shape or one more leading dimension, whose size must be `expected_rows` when
/// that is given. Raises ValueError "Invalid array shape: {}. Expected shape: ...".
bool check_array_shape(std::span<const std::size_t> shape, bool batch_allowed, std::span<const std::size_t> item,
                       std::optional<std::size_t> expected_rows = std::nullopt);

/// Raises TypeError "The given array is not contiguous" unless `array` is
/// contiguous in C order (its memory is read or written as rows of items).
void require_c_contiguous(const pybind11::array& array);

/// Array-like input as a C-contiguous float32 array. A float32 array is used as it
/// is; float64, int32 and int64 arrays are converted (after the contiguity check);
/// lists, tuples, floats and ints are converted through NumPy (a TypeError names
/// the argument); anything else is TypeError "{name}: expected a numpy.ndarray of
/// float32, got str".
pybind11::array_t<float> float32_input(pybind11::handle value, std::string_view name);

/// Checks a caller's output array before anything is read into it: float32
/// (TypeError "{name}: expected a numpy.ndarray of float32, got list"), exactly
/// `expected` (ValueError "output array shape {} does not match expected shape {}"),
/// C-contiguous and writeable.
pybind11::array_t<float> checked_out_array(pybind11::handle out, std::span<const std::size_t> expected,
                                           std::string_view name);

}  // namespace tarvensim_python::binding_kit
