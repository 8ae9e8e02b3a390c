#include "binding_kit/element_key.hpp"

#include <fmt/format.h>

#include "binding_kit/unsigned_index.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

ElementKey element_key(py::handle key) {
  if (PyUnicode_Check(key.ptr())) return key.cast<std::string>();
  if (const auto index = unsigned_index(key)) return *index;
  const std::string type_text = py::str(py::type::handle_of(key));
  PyErr_SetString(PyExc_RuntimeError, fmt::format("Invalid argument type: {}", type_text).c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::binding_kit
