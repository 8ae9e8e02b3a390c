/*
 * Creates the viewer's exception classes on first use and publishes them on the module. The two
 * specific classes derive from the base, so catching ViewerError covers both, and requesting
 * either one first creates the base too.
 */
#include "viewer/errors.hpp"

namespace py = pybind11;

namespace tarvensim_python::viewer {

using binding_kit::new_exception_type;

py::handle viewer_error() {
  // A handle owns no reference, so no Python object is released when statics are destroyed at
  // process exit.
  static const py::handle type =
      new_exception_type("tarvensim.viewer.ViewerError", "Base exception for viewer errors", PyExc_Exception);
  return type;
}

py::handle viewer_launch_error() {
  static const py::handle type = new_exception_type("tarvensim.viewer.ViewerLaunchError",
                                                    "Raise when the viewer fails to launch", viewer_error().ptr());
  return type;
}

py::handle viewer_invalid_argument_error() {
  static const py::handle type = new_exception_type("tarvensim.viewer.ViewerInvalidArgumentError",
                                                    "Raise when invalid arguments are provided", viewer_error().ptr());
  return type;
}

void add_errors(py::module_& module) {
  module.add_object("ViewerError", viewer_error());
  module.add_object("ViewerLaunchError", viewer_launch_error());
  module.add_object("ViewerInvalidArgumentError", viewer_invalid_argument_error());
}

}  // namespace tarvensim_python::viewer
