#pragma once

// Conversions and checks shared by the planner classes, on 32-bit values.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::planner {

/// Any number Python can turn into a float, rounded to 32 bits; a TypeError names
/// the argument.
float extract_f32(pybind11::handle value, std::string_view name);

/// A sequence of numbers (never a str) as 32-bit floats; a TypeError names the
/// argument.
std::vector<float> extract_f32_list(pybind11::handle value, std::string_view name);

/// Raises `type` with `message`.
[[noreturn]] void raise(PyObject* type, const std::string& message);

/// Not NaN, not infinite, zero of either sign or above.
inline bool finite_non_negative(float x) { return std::isfinite(x) && x >= 0.0f; }
/// Not NaN, not infinite, strictly above zero.
inline bool finite_positive(float x) { return std::isfinite(x) && x > 0.0f; }

/// Gives `cls` an `__init__` raising TypeError "No constructor defined for <name>".
template <class Class>
void refuse_construction(Class& cls, const char* name) {
  cls.def("__init__", [name](pybind11::handle, pybind11::args, pybind11::kwargs) {
    raise(PyExc_TypeError, std::string("No constructor defined for ") + name);
  });
}

}  // namespace tarvensim_python::planner
