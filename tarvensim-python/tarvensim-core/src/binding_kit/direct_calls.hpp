#pragma once

// A direct path for the hottest methods: a call of a pybind11 method with exactly its
// positional arguments and no keyword skips pybind11's dispatch (the argument tuple
// CPython builds for it, its argument lists and their allocations) and runs the body on
// the arguments as handles.
//
// The class attribute becomes a small object of our own that answers CPython's vectorcall
// protocol (PEP 590) and is flagged as a method descriptor, so that `model.step(data)`
// reaches it with `model` as its first argument and no bound method made in between. It
// wraps the attribute pybind11 made: every other call goes to its function's own
// dispatch, so refusals keep their words (see arity_messages.hpp; an argument whose value
// no constructor made is one, unmade_values.hpp) and a shape the direct path does not
// take behaves as before, and its attributes (name, documentation,
// signature) are that attribute's. Only public CPython and pybind11 interfaces are used.

#include <cstddef>

#include <pybind11/pybind11.h>

#include "binding_kit/unmade_values.hpp"

namespace tarvensim_python::binding_kit {

/// The body of a two-argument function taken directly: its arguments as given.
using TwoHandleBody = void (*)(pybind11::handle, pybind11::handle);

namespace detail {

/// Sets the Python error of the C++ exception being handled as pybind11's dispatch sets
/// it: an `error_already_set` restored, anything else through the registered translators
/// (the module's own first).
void set_error_of_current_exception();

/// The wrapped function's own dispatch for a call in vectorcall form.
PyObject* call_wrapped(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames);

/// Replaces the method `name` of `cls` (a pybind11 function) with a direct method whose
/// calls `call` answers.
void replace_with_direct_method(pybind11::handle cls, const char* name, vectorcallfunc call);

template <TwoHandleBody Body>
PyObject* two_handle_call(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  if (PyVectorcall_NARGS(nargsf) != 2 || (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) != 0) ||
      is_unmade(args[0]) || is_unmade(args[1])) {
    return call_wrapped(callable, args, nargsf, kwnames);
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

/// Calls of the method `name` of `cls` (a pybind11 function of two handle arguments, self
/// and one more, returning None, whose body is `Body`) with both arguments positional run
/// `Body` directly; the method keeps its name, signature, documentation and dispatch for
/// other calls.
template <TwoHandleBody Body>
void call_directly(pybind11::handle cls, const char* name) {
  detail::replace_with_direct_method(cls, name, &detail::two_handle_call<Body>);
}

/// The class attribute a direct method replaced, or `attribute` itself when it is none.
pybind11::handle wrapped_by_direct_method(pybind11::handle attribute);

}  // namespace tarvensim_python::binding_kit
