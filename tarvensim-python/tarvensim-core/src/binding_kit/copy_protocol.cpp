#include "binding_kit/copy_protocol.hpp"

#include <string>
#include <string_view>

#include "binding_kit/direct_calls.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

PyObject* refuse_pickle(PyObject* self, PyObject*) {
  PyErr_Format(PyExc_TypeError, "cannot pickle '%.200s' object", Py_TYPE(self)->tp_name);
  return nullptr;
}

PyMethodDef reduce_method{"__reduce__", &refuse_pickle, METH_NOARGS, "Refuses: the object cannot be pickled."};
PyMethodDef reduce_ex_method{"__reduce_ex__", &refuse_pickle, METH_O, "Refuses: the object cannot be pickled."};

/// pybind11's constructor of its common base, which every registered class inherits.
newfunc pybind11_new = nullptr;

/// A class with no registered C++ type has no value to make.
PyObject* registered_only_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  if (py::detail::all_type_info(type).empty()) {
    PyErr_Format(PyExc_TypeError, "cannot create '%.200s' instances", type->tp_name);
    return nullptr;
  }
  try {
    return pybind11_new(type, args, kwargs);
  } catch (...) {
    detail::set_error_of_current_exception();
    return nullptr;
  }
}

void set_method(PyTypeObject* type, PyMethodDef& method) {
  const py::object descriptor = py::reinterpret_steal<py::object>(PyDescr_NewMethod(type, &method));
  if (!descriptor) throw py::error_already_set();
  if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), method.ml_name, descriptor.ptr()) != 0) {
    throw py::error_already_set();
  }
}

void refuse_in(py::detail::type_map<py::detail::type_info*>& types, const std::string& prefix) {
  for (auto& [cpp_type, info] : types) {
    // A class's full name is "<module>.<name>" (pybind11 names heap types so).
    if (!std::string_view(info->type->tp_name).starts_with(prefix)) continue;
    set_method(info->type, reduce_method);
    set_method(info->type, reduce_ex_method);
  }
}

}  // namespace

void refuse_copy_protocol(py::module_& module) {
  const std::string prefix = std::string(py::str(module.attr("__name__"))) + ".";
  refuse_in(py::detail::get_internals().registered_types_cpp, prefix);
  refuse_in(py::detail::get_local_internals().registered_types_cpp, prefix);
  // Each class copied the base's constructor when it was made. `Class.__new__(Class)`
  // runs the base's `__new__`, which Python refuses as unsafe where the class's
  // constructor is another, so the registered classes are given the same one.
  auto* base = reinterpret_cast<PyTypeObject*>(py::detail::get_internals().instance_base);
  if (base->tp_new == &registered_only_new) return;
  pybind11_new = base->tp_new;
  for (auto& [type, infos] : py::detail::get_internals().registered_types_py) {
    if (type->tp_new == pybind11_new) type->tp_new = &registered_only_new;
  }
  base->tp_new = &registered_only_new;
}

}  // namespace tarvensim_python::binding_kit
