#pragma once

// Unsigned 32-bit integer input (index pairs and the like): only a NumPy array of
// dtype uint32 is accepted, and it is used in place, never copied.

#include <cstdint>
#include <span>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// `value` itself when it is a NumPy array of native-order uint32, whatever its
/// shape and strides. Anything else (another array, a list) raises TypeError
/// "{name}: expected a numpy.ndarray of uint32, got numpy.ndarray of int64".
pybind11::array_t<std::uint32_t> u32_input(pybind11::handle value, std::string_view name);

/// The values of a u32 input in memory order; raises TypeError "The given array is
/// not contiguous" unless the array is C-contiguous. The span lives as long as the array.
std::span<const std::uint32_t> u32_values(const pybind11::array_t<std::uint32_t>& array);

}  // namespace tarvensim_python::binding_kit
