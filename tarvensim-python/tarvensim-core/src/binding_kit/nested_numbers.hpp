#pragma once

// The numbers of a number or of nested lists and tuples, taken in one pass: each
// item is read once, checked and copied as it is read, so that no conversion of an
// item (its `__float__`, which may change the lists) can change what was checked.
//
//   nested_numbers([[1, 2.5], (3, np.float32(4))], "dof_pos", float32)  # (2, 2)
//
// An item is a list or a tuple (walked, never on the call stack), a NumPy array of
// numbers (its values and shape taken), a real number for Python (a float, an int, a
// bool, a NumPy scalar, an object with `__float__` or `__index__`), or another
// sequence that is not text (a range; its items read once, as a tuple). Refused,
// naming the argument ({name} is left out where `name` is empty):
//   - an item that is no number (text, bytes, None): TypeError "argument '{name}':
//     must be real number, not str", or "argument '{name}': an array of dtype <U1 holds
//     no numbers", for the first such item in order, at any depth;
//   - a list that contains itself, at any depth (two lists that contain each other):
//     ValueError "{name}: a list that contains itself holds no numbers";
//   - lists of unequal lengths or depths: TypeError "argument '{name}': setting an
//     array element with a sequence. The requested array has an inhomogeneous shape
//     after 1 dimensions. The detected shape was (2,) + inhomogeneous part.", and
//     more than 32 dimensions (NumPy's limit) in the same way;
//   - a list whose length changes while it is read: RuntimeError "{name}: a list
//     changed size while it was read".
// An error raised by an item's own conversion (KeyboardInterrupt, MemoryError)
// passes through unchanged, and Ctrl-C interrupts a long walk.

#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// `value` (a number, a list or a tuple) as a new C-contiguous array of `dtype`, a
/// real NumPy dtype; see the header comment for what is refused.
pybind11::array nested_numbers(pybind11::handle value, std::string_view name, const pybind11::dtype& dtype);

}  // namespace tarvensim_python::binding_kit
