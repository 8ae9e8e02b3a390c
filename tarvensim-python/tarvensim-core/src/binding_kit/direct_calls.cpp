#include "binding_kit/direct_calls.hpp"

#include <cxxabi.h>

#include <stdexcept>

namespace py = pybind11;

namespace tarvensim_python::binding_kit::detail {

void set_error_of_current_exception() {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    if (py::detail::apply_exception_translators(py::detail::get_local_internals().registered_exception_translators)) {
      return;
    }
    if (py::detail::apply_exception_translators(py::detail::get_internals().registered_exception_translators)) {
      return;
    }
    PyErr_SetString(PyExc_SystemError, "Exception escaped from default exception translator!");
  }
}

PyObject* dispatch_as_given(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  try {
    const Py_ssize_t positional = PyVectorcall_NARGS(nargsf);
    const py::tuple given(positional);
    for (Py_ssize_t i = 0; i < positional; ++i) given[i] = py::reinterpret_borrow<py::object>(args[i]);
    const Py_ssize_t named = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    py::dict keywords;
    for (Py_ssize_t i = 0; i < named; ++i) {
      keywords[PyTuple_GET_ITEM(kwnames, i)] = py::reinterpret_borrow<py::object>(args[positional + i]);
    }
    // The function type's own call, which runs the function's method: pybind11's dispatch.
    return Py_TYPE(callable)->tp_call(callable, given.ptr(), named == 0 ? nullptr : keywords.ptr());
  } catch (...) {
    set_error_of_current_exception();
    return nullptr;
  }
}

void set_vectorcall(py::handle function, vectorcallfunc call) {
  PyObject* object = function.ptr();
  if (PyInstanceMethod_Check(object)) object = PyInstanceMethod_GET_FUNCTION(object);
  if (!PyCFunction_Check(object)) throw std::logic_error("a direct call needs a builtin function");
  reinterpret_cast<PyCFunctionObject*>(object)->vectorcall = call;
}

}  // namespace tarvensim_python::binding_kit::detail
