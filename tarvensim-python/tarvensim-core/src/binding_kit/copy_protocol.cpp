#include "binding_kit/copy_protocol.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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

/// pybind11's common base of the classes it makes, and its constructor, which every
/// class inherits.
PyTypeObject* pybind11_base = nullptr;
newfunc pybind11_new = nullptr;

/// The base itself has no C++ value to make. Every other class under it has a
/// registered one: pybind11 made it, or a class statement derived it from one that
/// pybind11 made (none may derive from the base directly).
PyObject* registered_only_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  if (type == pybind11_base) {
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

/// The base pybind11 gives every class it makes ("pybind11_object"), found below one of
/// the module's classes, or null when the module has none.
PyTypeObject* common_base_below(const py::module_& module) {
  for (const auto& item : py::reinterpret_borrow<py::dict>(PyModule_GetDict(module.ptr()))) {
    if (!PyType_Check(item.second.ptr())) continue;
    auto* root = reinterpret_cast<PyTypeObject*>(item.second.ptr());
    while (root->tp_base != nullptr && root->tp_base != &PyBaseObject_Type) root = root->tp_base;
    if (std::strcmp(root->tp_name, "pybind11_object") == 0) return root;
  }
  return nullptr;
}

/// Every class derived from `base` so far, each once, walked without recursion: the
/// classes pybind11 has made, in this module and any other. `__subclasses__` holds its
/// classes weakly, so the walk keeps a reference to each.
std::vector<py::object> classes_under(PyTypeObject* base) {
  std::vector<py::object> out;
  std::unordered_set<PyObject*> seen{reinterpret_cast<PyObject*>(base)};
  std::vector<py::object> pending{py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(base))};
  while (!pending.empty()) {
    const py::object type = std::move(pending.back());
    pending.pop_back();
    const py::list subclasses = type.attr("__subclasses__")();
    for (std::size_t i = 0; i < subclasses.size(); ++i) {
      py::object derived = subclasses[i];
      if (!seen.insert(derived.ptr()).second) continue;
      out.push_back(derived);
      pending.push_back(std::move(derived));
    }
  }
  return out;
}

/// The type object a class handle holds.
PyTypeObject* type_of(const py::object& type) { return reinterpret_cast<PyTypeObject*>(type.ptr()); }

}  // namespace

void refuse_copy_protocol(py::module_& module) {
  PyTypeObject* base = common_base_below(module);
  if (base == nullptr) return;
  const std::vector<py::object> classes = classes_under(base);
  const std::string prefix = std::string(py::str(module.attr("__name__"))) + ".";
  for (const py::object& handle : classes) {
    PyTypeObject* type = type_of(handle);
    // A class's full name is "<module>.<name>" (pybind11 names heap types so).
    if (!std::string_view(type->tp_name).starts_with(prefix)) continue;
    refuse_copy_protocol_of(handle);
  }
  // Each class copied the base's constructor when it was made. `Class.__new__(Class)`
  // runs the base's `__new__`, which Python refuses as unsafe where the class's
  // constructor is another, so the classes are given the same one.
  if (base->tp_new == &registered_only_new) return;
  pybind11_base = base;
  pybind11_new = base->tp_new;
  for (const py::object& handle : classes) {
    if (type_of(handle)->tp_new == pybind11_new) type_of(handle)->tp_new = &registered_only_new;
  }
  base->tp_new = &registered_only_new;
  // pybind11 sets a new class's base itself; a class statement deriving from the base
  // would make a class without a C++ value, whose construction pybind11 aborts.
  base->tp_flags &= ~static_cast<unsigned long>(Py_TPFLAGS_BASETYPE);
  PyType_Modified(base);
}

void refuse_copy_protocol_of(py::handle cls) {
  auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
  set_method(type, reduce_method);
  set_method(type, reduce_ex_method);
}

}  // namespace tarvensim_python::binding_kit
