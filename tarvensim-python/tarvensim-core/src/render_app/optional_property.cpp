/*
 * Builds a Python `property` from its parts and sets it on a class.
 */
#include "render_app/optional_property.hpp"

#include "binding_kit/recorded_class.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

void def_property(py::handle cls, const char* name, py::object getter, py::object setter, const char* doc) {
  // Without a deleter, `property` would refuse deletion with Python's own wording; this one fixes
  // the text.
  pybind11::cpp_function deleter = binding_kit::function([](py::handle) {
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    throw py::error_already_set();
  });
  py::setattr(cls, name, py::module_::import("builtins").attr("property")(getter, setter, deleter, doc));
}

}  // namespace tarvensim_python::render_app
