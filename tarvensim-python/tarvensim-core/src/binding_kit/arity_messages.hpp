#pragma once

// Calls whose arguments do not fit the parameters are refused in Python's own words.
//
// pybind11 refuses such a call with its own text: every overload's signature, the
// parameters typed as C++ sees them ("data: handle"), and a dump of every argument
// ("Invoked with: <tarvensim.SceneModel object at 0x...>, array([...])"). Here the
// module's functions keep pybind11's dispatch and a refusal is reworded after it, as
// CPython words a Python function's:
//   "SceneModel.step() missing 1 required positional argument: 'data'"
//   "SceneModel.step() takes 2 positional arguments but 3 were given"
//   "SceneModel.step() got an unexpected keyword argument 'x'"
//   "SceneModel.step() got multiple values for argument 'data'"
//   "descriptor 'get_link' for 'SceneModel' objects doesn't apply to a 'int' object"
// Another refusal of argument types (parameters pybind11 converts) keeps its
// signature lines without the dump. A call that is not refused pays one more function call.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Rewords the refusals of every pybind11 function in `module`, its classes and its
/// submodules, as they are when called (classes made later keep pybind11's text).
void use_python_arity_messages(pybind11::module_& module);

/// The same for one function, when it is a pybind11 function (one that a wrapper holds
/// rather than a module or a class).
void reword_refusals_of(pybind11::handle callable);

}  // namespace tarvensim_python::binding_kit
