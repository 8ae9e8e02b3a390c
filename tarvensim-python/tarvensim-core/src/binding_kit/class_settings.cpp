#include "binding_kit/class_settings.hpp"

#include <fmt/core.h>

namespace tarvensim_python::binding_kit {

PyObject* refuse_construction(PyTypeObject* type, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, fmt::format("No constructor defined for {}", heap_type_name(type)).c_str());
  return nullptr;
}

}  // namespace tarvensim_python::binding_kit
