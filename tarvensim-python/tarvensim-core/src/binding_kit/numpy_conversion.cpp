#include "binding_kit/numpy_conversion.hpp"

#include <fmt/format.h>

#include <string>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

[[noreturn]] void refuse(std::string_view name, const std::string& reason) {
  throw_type_error(fmt::format("argument '{}': {}", name, reason));
}

/// Raises Python's own float-conversion error for the first element of a list or
/// tuple (at any depth) that is not a real number.
void require_real_elements(py::handle value, std::string_view name) {
  if (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr())) {
    for (py::handle item : value) require_real_elements(item, name);
    return;
  }
  if (PyFloat_AsDouble(value.ptr()) == -1.0 && PyErr_Occurred()) {
    py::error_already_set error;
    refuse(name, py::str(error.value()));
  }
}

bool numeric_dtype(const py::array& array) {
  const char kind = array.dtype().kind();
  return kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f';
}

}  // namespace

py::array_t<float> converted_float32(py::handle value, std::string_view name) {
  if (py::isinstance<py::array>(value)) {
    const auto array = py::reinterpret_borrow<py::array>(value);
    if (!numeric_dtype(array)) refuse(name, fmt::format("an array of dtype {} holds no numbers", std::string(py::str(array.dtype()))));
  } else {
    require_real_elements(value, name);
  }
  py::module_ numpy = py::module_::import("numpy");
  try {
    py::object converted = numpy.attr("asarray")(value, py::arg("dtype") = numpy.attr("float32"));
    return py::reinterpret_borrow<py::array_t<float>>(converted);
  } catch (py::error_already_set& error) {
    // NumPy says ValueError for a ragged sequence; to the caller it is a value of
    // the wrong type.
    if (!error.matches(PyExc_ValueError) && !error.matches(PyExc_TypeError)) throw;
    refuse(name, py::str(error.value()));
  }
}

}  // namespace tarvensim_python::binding_kit
