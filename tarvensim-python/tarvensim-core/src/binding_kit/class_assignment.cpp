#include "binding_kit/class_assignment.hpp"

#include "binding_kit/module_classes.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

PyObject* class_of(PyObject* self, void*) { return Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(self))); }

int refuse_other_class(PyObject* self, PyObject* value, void*) {
  if (value == nullptr) {
    PyErr_SetString(PyExc_TypeError, "can't delete __class__ attribute");
    return -1;
  }
  if (!PyType_Check(value)) {
    PyErr_Format(PyExc_TypeError, "__class__ must be set to a class, not '%s' object", Py_TYPE(value)->tp_name);
    return -1;
  }
  if (value == reinterpret_cast<PyObject*>(Py_TYPE(self))) return 0;
  PyErr_Format(PyExc_TypeError, "__class__ assignment: '%s' object layout differs from '%s'", Py_TYPE(self)->tp_name,
               reinterpret_cast<PyTypeObject*>(value)->tp_name);
  return -1;
}

PyGetSetDef class_attribute{"__class__", &class_of, &refuse_other_class, nullptr, nullptr};

}  // namespace

void refuse_class_assignment(const py::module_& module) {
  PyTypeObject* base = common_base_below(module);
  if (base == nullptr) return;
  const py::object descriptor = py::reinterpret_steal<py::object>(PyDescr_NewGetSet(base, &class_attribute));
  if (!descriptor) throw py::error_already_set();
  if (PyDict_SetItemString(base->tp_dict, "__class__", descriptor.ptr()) != 0) throw py::error_already_set();
  PyType_Modified(base);
}

}  // namespace tarvensim_python::binding_kit
