#pragma once

// The one conversion of a float array argument, in Python's words: the value is
// converted first, then its shape is checked.
//
//   ArrayArgument values = array_argument(value, "ctrls", data.shape(), {13}, Broadcast::OneForAll);
//   // values.per_world: rows follow the selected worlds; else one row for all of them.
//
// A value is taken as numpy.asarray takes it: an array of any strides and order, a
// number, a NumPy scalar, nested lists and tuples of numbers (and of arrays), a buffer
// (memoryview) or an object with `__array__`. It becomes a float32 array in the layout
// the call reads (C-contiguous, or any strides where the call reads through them),
// copied once when it is not one already. Refused, naming the argument:
//   - Dtypes::Common: an array of another dtype than float32/64 or int32/64, TypeError
//     "{argument}: expected a float32 array, got bool"; a value NumPy makes no numbers
//     of, TypeError "{argument}: expected a numpy.ndarray of float32, got str";
//   - Dtypes::AnyReal (setters of one number per world): any boolean, integer or float
//     dtype is taken; TypeError "argument '{argument}': an array of dtype <U1 holds no
//     numbers", or "argument '{argument}': must be real number, not str";
//   - lists and tuples are read once, each item checked as it is copied
//     (binding_kit/nested_numbers): an item that is not a real number, TypeError
//     "argument '{argument}': must be real number, not NoneType"; a ragged list,
//     TypeError "argument '{argument}': {NumPy's text}"; a list that contains itself,
//     ValueError "{argument}: a list that contains itself holds no numbers".
// An error raised by the value itself (its `__float__`, `__array__`, `__getitem__`),
// KeyboardInterrupt and MemoryError among them, passes through unchanged. An array
// the call reads in place (the caller's own) is held while the result lives (see
// HeldArray). The full
// shape is then compared with the batch shape followed by the item shape, or with the
// item shape alone where one item is given to every world: a mismatch raises
// ValueError "{argument}: expected shape (4, 13) or (13,), got (13, 4)". Nothing is
// reshaped.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Whether one item (the item shape alone) stands for every world.
enum class Broadcast { PerWorldOnly, OneForAll };

/// The memory layout the call reads the values in.
enum class Layout { CContiguous, AnyStrides };

/// Which array dtypes are converted (see the header comment).
enum class Dtypes { Common, AnyReal };

/// A float32 array a call reads, the caller's own array read in place among them,
/// whose memory stays where it is while this lives: NumPy refuses to resize an array
/// that a weak reference points to, so the owner of the memory is given one. Python
/// code run in the meantime (a later argument's `__float__`, another thread while
/// the call runs without the interpreter lock) then cannot move or shrink the values.
/// Keep it, not a pybind11::array_t copied from it, for as long as the values are read.
class HeldArray : public pybind11::array_t<float> {
public:
  HeldArray() = default;
  /// `array`, held when the call does not own it alone (`borrowed`).
  HeldArray(pybind11::array_t<float> array, bool borrowed);

private:
  pybind11::object hold_;
};

struct ArrayArgument {
  /// C-contiguous float32 values.
  HeldArray array;
  /// True: one item per selected world, in view order; false: one item for all.
  bool per_world = false;

  std::span<const float> values() const { return {array.data(), static_cast<std::size_t>(array.size())}; }
};

/// A shape as Python writes a tuple: "()", "(13,)", "(4, 13)".
std::string python_shape_text(std::span<const std::size_t> shape);

/// `value` as a native-order, aligned float32 array in `layout` (see the header
/// comment for what is taken and the TypeErrors).
HeldArray float32_array(pybind11::handle value, std::string_view name, Layout layout, Dtypes dtypes);

/// float32_array, C-contiguous, of the common dtypes.
HeldArray float32_argument(pybind11::handle value, std::string_view name);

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
HeldArray float32_of_shape(pybind11::handle value, std::string_view name,
                                          std::span<const std::size_t> shape);

/// `value` converted as float32_array converts it under Dtypes::AnyReal, as a
/// C-contiguous array of the real dtype `dtype` (copied unless it is one already). An
/// empty `name` leaves the argument out of the messages ("must be real number, not str").
pybind11::array real_array(pybind11::handle value, std::string_view name, const pybind11::dtype& dtype);

/// Raises ValueError "{name}: {reason}".
[[noreturn]] void throw_argument_value_error(std::string_view name, std::string_view reason);

}  // namespace tarvensim_python::binding_kit
