/*
 * Creates exception classes and raises them, throwing error_already_set once the Python error is
 * set.
 */
#include "binding_kit/exception_type.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::binding_kit {

pybind11::handle new_exception_type(const char* qualified, const char* doc, PyObject* base) {
  PyObject* type = PyErr_NewExceptionWithDoc(qualified, doc, base, nullptr);
  if (type == nullptr) {
    PyErr_Clear();
    tarven_utils::fault("Failed to initialize new exception type.");
  }
  // The new reference passes to the caller as a bare handle, which never releases it by itself.
  return type;
}

void raise(pybind11::handle type, const std::string& message) {
  PyErr_SetString(type.ptr(), message.c_str());
  throw pybind11::error_already_set();
}

}  // namespace tarvensim_python::binding_kit
