#include "binding_kit/element_key.hpp"

#include <fmt/format.h>

#include "binding_kit/unsigned_index.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

ElementKey element_key(py::handle key) {
  if (PyUnicode_Check(key.ptr())) return key.cast<std::string>();
  if (const auto index = unsigned_index(key)) return *index;
  if (PyLong_Check(key.ptr()) && !PyBool_Check(key.ptr()) && key.cast<py::int_>() < py::int_(0)) {
    const std::string value_text = py::str(key);
    PyErr_SetString(PyExc_IndexError, fmt::format("index must be >= 0, got {}", value_text).c_str());
    throw py::error_already_set();
  }
  const std::string type_text = py::str(py::type::handle_of(key));
  PyErr_SetString(PyExc_RuntimeError, fmt::format("Invalid argument type: {}", type_text).c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::binding_kit
