#pragma once

// Calls whose arguments do not fit the parameters are refused in Python's own words.
//
// pybind11 refuses such a call with its own text: every overload's signature, the
// parameters typed as C++ sees them ("data: handle"), and a dump of every argument
// ("Invoked with: <tarvensim.SceneModel object at 0x...>, array([...])"), for which it
// calls every argument's __repr__. Here a call whose arguments do not fit the
// parameters (or whose self is of another class) is refused before pybind11's dispatch,
// as CPython words a Python function's, methods without parameters included:
//   "SceneModel.step() missing 1 required positional argument: 'data'"
//   "SceneModel.step() takes 2 positional arguments but 3 were given"
//   "SceneModel.step() got an unexpected keyword argument 'x'"
//   "SceneModel.step() got multiple values for argument 'data'"
//   "descriptor 'get_link' for 'SceneModel' objects doesn't apply to a 'int' object"
// Another refusal of argument types (parameters pybind11 converts) keeps its
// signature lines without the dump. A call that fits pays a count of its arguments.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Rewords the refusals of every pybind11 function in `module`, its classes and its
/// submodules, as they are when called (classes made later keep pybind11's text).
void use_python_arity_messages(pybind11::module_& module);

/// The same for one function, when it is a pybind11 function (one that a wrapper holds
/// rather than a module or a class).
void reword_refusals_of(pybind11::handle callable);

}  // namespace tarvensim_python::binding_kit
