#include "planner/argument_support.hpp"

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

float to_f32(py::handle value) {
  const double converted = PyFloat_AsDouble(value.ptr());
  if (converted == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return static_cast<float>(converted);
}

}  // namespace

float extract_f32(py::handle value, std::string_view name) {
  return binding_kit::with_argument_name(name, [&] { return to_f32(value); });
}

std::vector<float> extract_f32_list(py::handle value, std::string_view name) {
  return binding_kit::with_argument_name(name, [&] {
    if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr())) {
      binding_kit::throw_expected(value, "a sequence of float");
    }
    std::vector<float> out;
    for (py::handle item : py::iter(value)) out.push_back(to_f32(item));
    return out;
  });
}

void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::planner
