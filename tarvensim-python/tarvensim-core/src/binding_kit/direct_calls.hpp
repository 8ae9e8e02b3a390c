#pragma once

// A direct path for the hottest methods: a call of a pybind11 function with exactly
// its positional arguments and no keyword skips pybind11's dispatch (the argument
// tuple CPython builds for it, its argument lists and their allocations) and runs the
// body on the arguments as handles. Every other call goes through the function's own
// dispatch, so refusals keep their words (see arity_messages.hpp) and a shape the
// direct path does not take behaves as before.

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The body of a two-argument function taken directly: its arguments as given.
using TwoHandleBody = void (*)(pybind11::handle, pybind11::handle);

namespace detail {

/// Sets the Python error of the C++ exception being handled, as pybind11's dispatch
/// does: an `error_already_set` restored, anything else through the registered
/// translators (the module's own first).
void set_error_of_current_exception();

/// The function's own dispatch for a call in vectorcall form (its tuple and keyword
/// dictionary built here).
PyObject* dispatch_as_given(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames);

/// Makes `function` (a pybind11 function, as a class attribute holds it) answer
/// vectorcalls with `call`.
void set_vectorcall(pybind11::handle function, vectorcallfunc call);

template <TwoHandleBody Body>
PyObject* two_handle_call(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  if (PyVectorcall_NARGS(nargsf) != 2 || (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) != 0)) {
    return dispatch_as_given(callable, args, nargsf, kwnames);
  }
  try {
    Body(args[0], args[1]);
  } catch (...) {
    set_error_of_current_exception();
    return nullptr;
  }
  Py_RETURN_NONE;
}

}  // namespace detail

/// Calls of `function` (a pybind11 function of two handle arguments returning None,
/// whose body is `Body`) with two positional arguments run `Body` directly; the
/// function keeps its name, signature, documentation and dispatch for other calls.
template <TwoHandleBody Body>
void call_directly(pybind11::handle function) {
  detail::set_vectorcall(function, &detail::two_handle_call<Body>);
}

}  // namespace tarvensim_python::binding_kit
