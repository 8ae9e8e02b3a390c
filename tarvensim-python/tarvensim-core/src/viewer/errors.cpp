#include "viewer/errors.hpp"

#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::viewer {
namespace {

py::handle new_error_class(const char* qualified, const char* doc, PyObject* base) {
  PyObject* type = PyErr_NewExceptionWithDoc(qualified, doc, base, nullptr);
  if (type == nullptr) {
    PyErr_Clear();
    tarven_utils::fault("Failed to initialize new exception type.");
  }
  return type;
}

}  // namespace

py::handle viewer_error() {
  static const py::handle type =
      new_error_class("tarvensim.viewer.ViewerError", "Base exception for viewer errors", PyExc_Exception);
  return type;
}

py::handle viewer_launch_error() {
  static const py::handle type = new_error_class("tarvensim.viewer.ViewerLaunchError",
                                                 "Raise when the viewer fails to launch", viewer_error().ptr());
  return type;
}

py::handle viewer_invalid_argument_error() {
  static const py::handle type = new_error_class("tarvensim.viewer.ViewerInvalidArgumentError",
                                                 "Raise when invalid arguments are provided", viewer_error().ptr());
  return type;
}

void raise(py::handle type, const std::string& message) {
  PyErr_SetString(type.ptr(), message.c_str());
  throw py::error_already_set();
}

void add_errors(py::module_& module) {
  module.add_object("ViewerError", viewer_error());
  module.add_object("ViewerLaunchError", viewer_launch_error());
  module.add_object("ViewerInvalidArgumentError", viewer_invalid_argument_error());
}

}  // namespace tarvensim_python::viewer
