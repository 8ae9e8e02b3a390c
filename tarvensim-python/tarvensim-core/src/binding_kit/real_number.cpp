#include "binding_kit/real_number.hpp"

#include <string>

#include <fmt/format.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// Whether float() of the value runs a conversion of its type's own, whose errors
/// are the value's.
bool converts_itself(py::handle value) {
  const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
  return PyFloat_Check(value.ptr()) || (number != nullptr && (number->nb_float != nullptr || number->nb_index != nullptr));
}

}  // namespace

std::optional<double> optional_real_number(py::handle value) {
  const double converted = PyFloat_AsDouble(value.ptr());
  if (converted == -1.0 && PyErr_Occurred()) {
    py::error_already_set error;
    if (converts_itself(value) || passes_through(error)) throw error;
    return std::nullopt;
  }
  return converted;
}

double real_number(py::handle value, std::string_view name) {
  if (const std::optional<double> number = optional_real_number(value)) return *number;
  // Python's own words: "must be real number, not str".
  throw_type_error(fmt::format("argument '{}': must be real number, not {}", name, Py_TYPE(value.ptr())->tp_name));
}

}  // namespace tarvensim_python::binding_kit
