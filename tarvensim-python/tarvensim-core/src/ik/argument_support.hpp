#pragma once

#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "binding_kit/conversion_error.hpp"

namespace tarvensim_python::ik {

/// Any number Python can turn into a float, as a 32-bit float; a TypeError names the argument.
inline float extract_f32(pybind11::handle value, std::string_view name) {
  return binding_kit::with_argument_name(name, [&] {
    const double converted = PyFloat_AsDouble(value.ptr());
    if (converted == -1.0 && PyErr_Occurred()) throw pybind11::error_already_set();
    return static_cast<float>(converted);
  });
}

/// Raises `type` with `message`.
[[noreturn]] inline void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw pybind11::error_already_set();
}

}  // namespace tarvensim_python::ik
