#include "binding_kit/unsigned_index.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

std::optional<std::size_t> unsigned_index(py::handle value) {
  if (!PyIndex_Check(value.ptr())) return std::nullopt;
  py::object integer = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!integer) throw py::error_already_set();
  const unsigned long long n = PyLong_AsUnsignedLongLong(integer.ptr());
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return static_cast<std::size_t>(n);
}

}  // namespace tarvensim_python::binding_kit
