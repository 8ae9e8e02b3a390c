#include "low/record_class.hpp"

#include <fmt/format.h>

namespace py = pybind11;

namespace tarvensim_python::low {

py::object fresh_copy(py::handle value) {
  if (!PyList_CheckExact(value.ptr())) return py::reinterpret_borrow<py::object>(value);
  py::list copy;
  for (py::handle item : py::iter(value)) copy.append(fresh_copy(item));
  return copy;
}

void refuse_record_construction(const char* name) {
  PyErr_SetString(PyExc_TypeError, fmt::format("No constructor defined for {}", name).c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::low
