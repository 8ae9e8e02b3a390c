#include "binding_kit/direct_calls.hpp"

#include <cxxabi.h>

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <utility>

#include <structmember.h>

#include "binding_kit/arity_messages.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// A class attribute that answers calls through `vectorcall` and everything else from the
/// attribute it replaced.
struct DirectMethod {
  PyObject_HEAD
  vectorcallfunc vectorcall;
  /// The class attribute pybind11 made (owned): an instance method holding its function,
  /// which takes self as its first argument.
  PyObject* wrapped;
};

DirectMethod& direct(PyObject* object) { return *reinterpret_cast<DirectMethod*>(object); }

void direct_method_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  Py_XDECREF(direct(self).wrapped);
  PyObject_Free(self);
  Py_DECREF(type);  // instances of a heap type hold their type
}

/// As a function: the method itself from the class, bound to an instance through it.
PyObject* direct_method_get(PyObject* self, PyObject* instance, PyObject*) {
  if (instance == nullptr) return Py_NewRef(self);
  return PyMethod_New(self, instance);
}

/// Its own attributes (its class, its slots, the documentation below), else the wrapped
/// attribute's.
PyObject* direct_method_getattro(PyObject* self, PyObject* name) {
  PyObject* own = PyObject_GenericGetAttr(self, name);
  if (own != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) return own;
  PyErr_Clear();
  return PyObject_GetAttr(direct(self).wrapped, name);
}

/// The wrapped attribute's attribute `closure` names.
PyObject* wrapped_attribute(PyObject* self, void* closure) {
  return PyObject_GetAttrString(direct(self).wrapped, static_cast<const char*>(closure));
}

/// The wrapped attribute's documentation, name and signature, found on the type so that a
/// generic lookup (`object.__getattribute__`, as pydoc makes) finds them too.
PyGetSetDef direct_method_getset[] = {
    {"__doc__", &wrapped_attribute, nullptr, nullptr, const_cast<char*>("__doc__")},
    {"__name__", &wrapped_attribute, nullptr, nullptr, const_cast<char*>("__name__")},
    {"__qualname__", &wrapped_attribute, nullptr, nullptr, const_cast<char*>("__qualname__")},
    {"__text_signature__", &wrapped_attribute, nullptr, nullptr, const_cast<char*>("__text_signature__")},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyObject* direct_method_repr(PyObject* self) { return PyObject_Repr(direct(self).wrapped); }

PyMemberDef direct_method_members[] = {
    {"__vectorcalloffset__", T_PYSSIZET, static_cast<Py_ssize_t>(offsetof(DirectMethod, vectorcall)), READONLY,
     nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot direct_method_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&direct_method_dealloc)},
    {Py_tp_descr_get, reinterpret_cast<void*>(&direct_method_get)},
    {Py_tp_getattro, reinterpret_cast<void*>(&direct_method_getattro)},
    {Py_tp_repr, reinterpret_cast<void*>(&direct_method_repr)},
    {Py_tp_call, reinterpret_cast<void*>(&PyVectorcall_Call)},
    {Py_tp_members, direct_method_members},
    {Py_tp_getset, direct_method_getset},
    {0, nullptr},
};

PyType_Spec direct_method_spec{
    "tarvensim.direct_method",
    static_cast<int>(sizeof(DirectMethod)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    direct_method_slots,
};

/// The type of direct methods, made once and kept for the life of the process.
PyTypeObject* direct_method_type() {
  static PyTypeObject* const type = [] {
    PyObject* made = PyType_FromSpec(&direct_method_spec);
    if (made == nullptr) throw py::error_already_set();
    return reinterpret_cast<PyTypeObject*>(made);
  }();
  return type;
}

/// The exception a failed direct call hands to `translating_function`.
thread_local std::exception_ptr in_translation;

/// A pybind11 function that throws `in_translation`: calling it sets the Python error
/// that pybind11's dispatch sets for that exception, through its public call.
PyObject* translating_function() {
  static PyObject* const function =
      py::cpp_function([] { std::rethrow_exception(std::exchange(in_translation, nullptr)); }).release().ptr();
  return function;
}

}  // namespace

namespace detail {

void set_error_of_current_exception() {
  try {
    throw;
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    in_translation = std::current_exception();
    Py_XDECREF(PyObject_CallNoArgs(translating_function()));
  }
}

PyObject* call_wrapped(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  return PyObject_Vectorcall(direct(callable).wrapped, args, nargsf, kwnames);
}

void replace_with_direct_method(py::handle cls, const char* name, vectorcallfunc call) {
  const py::object attribute = cls.attr(name);
  if (!PyInstanceMethod_Check(attribute.ptr()) || !PyCFunction_Check(PyInstanceMethod_Function(attribute.ptr()))) {
    throw std::logic_error("a direct call needs a method that pybind11 made");
  }
  py::object wrapped = in_python_words(attribute);
  DirectMethod* method = PyObject_New(DirectMethod, direct_method_type());
  if (method == nullptr) throw py::error_already_set();
  method->vectorcall = call;
  method->wrapped = wrapped.release().ptr();
  const py::object owned = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(method));
  if (PyObject_SetAttrString(cls.ptr(), name, owned.ptr()) != 0) throw py::error_already_set();
}

}  // namespace detail

py::handle wrapped_by_direct_method(py::handle attribute) {
  if (Py_IS_TYPE(attribute.ptr(), direct_method_type())) return direct(attribute.ptr()).wrapped;
  return attribute;
}

}  // namespace tarvensim_python::binding_kit
