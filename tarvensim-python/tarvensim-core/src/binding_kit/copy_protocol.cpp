#include "binding_kit/copy_protocol.hpp"

#include <vector>

#include "binding_kit/module_classes.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

PyObject* refuse_pickle(PyObject* self, PyObject*) {
  PyErr_Format(PyExc_TypeError, "cannot pickle '%.200s' object", Py_TYPE(self)->tp_name);
  return nullptr;
}

PyMethodDef reduce_method{"__reduce__", &refuse_pickle, METH_NOARGS, "Refuses: the object cannot be pickled."};
PyMethodDef reduce_ex_method{"__reduce_ex__", &refuse_pickle, METH_O, "Refuses: the object cannot be pickled."};

void set_method(PyTypeObject* type, PyMethodDef& method) {
  const py::object descriptor = py::reinterpret_steal<py::object>(PyDescr_NewMethod(type, &method));
  if (!descriptor) throw py::error_already_set();
  if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), method.ml_name, descriptor.ptr()) != 0) {
    throw py::error_already_set();
  }
}

}  // namespace

void refuse_copy_protocol(py::module_& module) {
  PyTypeObject* base = common_base_below(module);
  if (base == nullptr) return;
  for (const py::object& cls : classes_of(module, classes_under(base))) refuse_copy_protocol_of(cls);
}

void refuse_copy_protocol_of(py::handle cls) {
  auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
  set_method(type, reduce_method);
  set_method(type, reduce_ex_method);
}

}  // namespace tarvensim_python::binding_kit
