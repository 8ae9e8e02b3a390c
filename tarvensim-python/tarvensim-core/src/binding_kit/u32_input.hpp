#pragma once

// Unsigned 32-bit integer input (index pairs and the like): only a NumPy array of
// dtype uint32 is accepted; it is used in place, and read in C order.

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

/// The values of a u32 input in C order: the array itself when it is C-contiguous,
/// else one C-ordered copy of it, kept here.
struct U32Values {
  pybind11::array_t<std::uint32_t> array;

  /// The values in C order; the span lives as long as this.
  std::span<const std::uint32_t> values() const { return {array.data(), static_cast<std::size_t>(array.size())}; }
};

U32Values u32_values(const pybind11::array_t<std::uint32_t>& array);

}  // namespace tarvensim_python::binding_kit
