/*
 * Builds a Python `property` from a getter, a setter and a deleter that raises, and stores it on
 * the class.
 */
#include "elements/rw_property.hpp"

#include "binding_kit/recorded_class.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

void def_rw_property(py::handle cls, const char* name, py::cpp_function getter, py::cpp_function setter,
                     const char* doc) {
  pybind11::cpp_function deleter = binding_kit::function([](py::handle) {
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    throw py::error_already_set();
  });
  // Calls the builtin directly because pybind11's own `def_property` takes no deleter.
  py::setattr(cls, name, py::module_::import("builtins").attr("property")(getter, setter, deleter, doc));
}

}  // namespace tarvensim_python::elements
