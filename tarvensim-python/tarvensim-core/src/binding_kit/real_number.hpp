#pragma once

// One number of an argument, as Python's float() reads it.

#include <optional>
#include <string_view>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// `value` as a double (a float, an int, a bool or an object with `__float__` or
/// `__index__`); no value when it has no number conversion. An error the value's own
/// conversion raises (KeyboardInterrupt and MemoryError among them) passes through.
std::optional<double> optional_real_number(pybind11::handle value);

/// `value` as a double (a float, an int, a bool or an object with `__float__` or
/// `__index__`). A value with no number conversion raises TypeError "argument '{name}':
/// must be real number, not str"; an error the value's own conversion raises
/// (KeyboardInterrupt and MemoryError among them) passes through unchanged.
double real_number(pybind11::handle value, std::string_view name);

}  // namespace tarvensim_python::binding_kit
