#pragma once

// Settings shared by the classes of a submodule that Python may not extend: final
// (a class statement deriving from one fails with TypeError) and without weak
// references. pybind11 classes already have no per-instance __dict__.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Applies the settings to a class object just created.
inline void make_final_without_weakrefs(pybind11::handle cls) {
  auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
  type->tp_flags &= ~static_cast<unsigned long>(Py_TPFLAGS_BASETYPE);
  type->tp_weaklistoffset = 0;
  PyType_Modified(type);
}

/// The class name of a heap type, without its module.
inline const char* heap_type_name(PyTypeObject* type) {
  return PyUnicode_AsUTF8(reinterpret_cast<PyHeapTypeObject*>(type)->ht_name);
}

/// A tp_new that refuses construction: TypeError "No constructor defined for {}".
PyObject* refuse_construction(PyTypeObject* type, PyObject* args, PyObject* kwargs);

}  // namespace tarvensim_python::binding_kit
