#include "binding_kit/element_key.hpp"

#include <fmt/format.h>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

ElementKey element_key(py::handle key) {
  if (PyUnicode_Check(key.ptr())) return key.cast<std::string>();
  if (PyIndex_Check(key.ptr())) {
    py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(key.ptr()));
    if (!value) throw py::error_already_set();
    const unsigned long long n = PyLong_AsUnsignedLongLong(value.ptr());
    if (!(n == static_cast<unsigned long long>(-1) && PyErr_Occurred())) return static_cast<std::size_t>(n);
    PyErr_Clear();
  }
  const std::string type_text = py::str(py::type::handle_of(key));
  PyErr_SetString(PyExc_RuntimeError, fmt::format("Invalid argument type: {}", type_text).c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::binding_kit
