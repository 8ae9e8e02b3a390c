#include "binding_kit/conversion_error.hpp"

#include <fmt/core.h>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

void throw_type_error(const std::string& message) {
  PyErr_SetString(PyExc_TypeError, message.c_str());
  throw py::error_already_set();
}

void throw_cannot_convert(py::handle value, std::string_view target) {
  const std::string type_name = py::str(py::type::handle_of(value).attr("__name__"));
  throw_type_error(fmt::format("'{}' object cannot be converted to '{}'", type_name, target));
}

void rethrow_for_argument(std::string_view name, py::error_already_set& error) {
  if (!error.matches(PyExc_TypeError)) throw error;
  const std::string original = py::str(error.value());
  throw_type_error(fmt::format("argument '{}': {}", name, original));
}

}  // namespace tarvensim_python::binding_kit
