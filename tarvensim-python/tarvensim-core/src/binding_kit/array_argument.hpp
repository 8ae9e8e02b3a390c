#pragma once

// The one check of an array argument of a batch call, in Python's words.
//
//   ArrayArgument values = array_argument(value, "ctrls", data.shape(), {13}, Broadcast::OneForAll);
//   // values.per_world: rows follow the selected worlds; else one row for all of them.
//
// The value becomes a C-contiguous float32 array (float64 and int32/int64 arrays in C
// order, numbers and nested sequences are converted; an array in another order raises
// TypeError "The given array is not contiguous"; other dtypes and objects raise TypeError
// "{argument}: expected a float32 array, got bool" or "{argument}: expected a
// numpy.ndarray of float32, got str"). Its full shape is then compared with the batch
// shape followed by the item shape, or with the item shape alone where one item is
// given to every world: a mismatch raises ValueError
// "{argument}: expected shape (4, 13) or (13,), got (13, 4)". Nothing is reshaped.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Whether one item (the item shape alone) stands for every world.
enum class Broadcast { PerWorldOnly, OneForAll };

struct ArrayArgument {
  /// C-contiguous float32 values.
  pybind11::array_t<float> array;
  /// True: one item per selected world, in view order; false: one item for all.
  bool per_world = false;

  std::span<const float> values() const { return {array.data(), static_cast<std::size_t>(array.size())}; }
};

/// A shape as Python writes a tuple: "()", "(13,)", "(4, 13)".
std::string python_shape_text(std::span<const std::size_t> shape);

/// `value` as a C-contiguous float32 array (see the header comment for the TypeErrors).
pybind11::array_t<float> float32_argument(pybind11::handle value, std::string_view name);

/// Compares the shape of `array` with `batch` + `item` (and with `item` alone under
/// OneForAll; for one world `batch` is empty and both are the same). Returns whether
/// the items are per world; ValueError naming `name` otherwise.
bool check_shape(const pybind11::array& array, std::string_view name, std::span<const std::size_t> batch,
                 std::span<const std::size_t> item, Broadcast broadcast);

/// float32_argument, then check_shape.
ArrayArgument array_argument(pybind11::handle value, std::string_view name, std::span<const std::size_t> batch,
                             std::span<const std::size_t> item, Broadcast broadcast);

/// float32_argument of exactly `shape`, an argument that is not per world (an end point,
/// a goal, a gain vector): ValueError "{name}: expected shape (3,), got (1, 3)" otherwise.
pybind11::array_t<float> float32_of_shape(pybind11::handle value, std::string_view name,
                                          std::span<const std::size_t> shape);

/// Raises ValueError "{name}: {reason}".
[[noreturn]] void throw_argument_value_error(std::string_view name, std::string_view reason);

}  // namespace tarvensim_python::binding_kit
