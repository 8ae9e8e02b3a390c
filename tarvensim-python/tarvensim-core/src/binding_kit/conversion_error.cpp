#include "binding_kit/conversion_error.hpp"

#include <fmt/core.h>
#include <pybind11/numpy.h>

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

std::string uninitialized_message(py::handle value) {
  const std::string type_name = py::str(py::type::handle_of(value).attr("__name__"));
  return fmt::format("'{}' object is not initialized (no constructor made it)", type_name);
}

std::string uninitialized_message(py::handle value, std::string_view argument) {
  return fmt::format("argument '{}': {}", argument, uninitialized_message(value));
}

void throw_uninitialized(py::handle value, std::string_view argument) {
  throw_type_error(uninitialized_message(value, argument));
}

std::string message_text(py::handle value) {
  const py::object bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "backslashreplace"));
  if (!bytes) throw py::error_already_set();
  return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

std::string type_text(py::handle value) {
  if (py::isinstance<py::array>(value)) {
    const std::string dtype = py::str(py::reinterpret_borrow<py::array>(value).dtype());
    return fmt::format("numpy.ndarray of {}", dtype);
  }
  const py::handle type = py::type::handle_of(value);
  const std::string name = py::str(type.attr("__name__"));
  // NumPy's scalar types share their names with the dtypes: numpy.uint32.
  const py::object module = py::getattr(type, "__module__", py::none());
  if (py::isinstance<py::str>(module) && PyUnicode_CompareWithASCIIString(module.ptr(), "numpy") == 0) {
    return "numpy." + name;
  }
  return name;
}

ExpectedType::ExpectedType(std::string expected, std::string given)
    : expected_(std::move(expected)), given_(std::move(given)) {}

void throw_expected(py::handle value, std::string_view expected) { throw_expected_given(expected, type_text(value)); }

void throw_expected_given(std::string_view expected, std::string given) {
  PyErr_SetString(PyExc_TypeError, fmt::format("expected {}, got {}", expected, given).c_str());
  throw ExpectedType(std::string(expected), std::move(given));
}

void throw_expected(py::handle value, std::string_view expected, std::string_view argument) {
  throw_type_error(fmt::format("{}: expected {}, got {}", argument, expected, type_text(value)));
}

bool passes_through(py::error_already_set& error) {
  return !error.matches(PyExc_Exception) || error.matches(PyExc_MemoryError);
}

void clear_refusal_unless_passing_through() {
  // Taken from the interpreter; dropped with `error` unless thrown.
  py::error_already_set error;
  if (passes_through(error)) throw error;
}

void rethrow_for_argument(std::string_view name, py::error_already_set& error) {
  if (error.matches(PyExc_UnicodeEncodeError)) {
    const std::string message = fmt::format("{}: {}", name, message_text(py::str(error.value())));
    PyErr_SetString(PyExc_ValueError, message.c_str());
    throw py::error_already_set();
  }
  if (!error.matches(PyExc_TypeError)) throw error;
  const std::string original = message_text(py::str(error.value()));
  throw_type_error(fmt::format("argument '{}': {}", name, original));
}

void rethrow_for_argument(std::string_view name, const ExpectedType& error) {
  throw_type_error(fmt::format("{}: expected {}, got {}", name, error.expected(), error.given()));
}

}  // namespace tarvensim_python::binding_kit
