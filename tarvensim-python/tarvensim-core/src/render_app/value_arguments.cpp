/*
 * Converts single Python arguments to a C++ bool or float, raising a Python exception for what
 * does not fit.
 */
#include "render_app/value_arguments.hpp"

#include <string>

#include <fmt/format.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

bool strict_bool(py::handle value, const char* name) {
  if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
  // NumPy is imported only once the value has proved not to be a Python bool.
  const py::handle numpy_bool = py::module_::import("numpy").attr("bool_");
  if (py::isinstance(value, numpy_bool)) return value.attr("__bool__")().cast<bool>();
  binding_kit::throw_expected(value, "bool", name);
}

float real_value(py::handle value, const char* name) {
  if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr()) && !py::hasattr(value, "__float__")) {
    binding_kit::throw_type_error(fmt::format("argument '{}': must be real number, not {}", name,
                                              py::str(py::type::of(value).attr("__name__")).cast<std::string>()));
  }
  const double number = PyFloat_AsDouble(value.ptr());
  // -1.0 is also a valid input, so only a pending Python error marks failure, such as an exception
  // raised inside `__float__`.
  if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return static_cast<float>(number);
}

}  // namespace tarvensim_python::render_app
