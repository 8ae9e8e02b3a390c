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
// signature lines without the dump. A call giving exactly its parameters by position
// pays a comparison, another call that fits a count of its arguments.
//
// The function that answers is a built-in function of its own, made from the kit's
// record of the one pybind11 made: same name, documentation and module, its `self` a
// capsule as pybind11's is; it checks the call, then hands it to pybind11's function.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Makes every function the kit recorded (function_record.hpp) in a class or a module
/// answer calls in Python's words; one that does already is left as it is, so a class
/// made later takes the words from a second run (class_treatment.hpp).
void use_python_arity_messages();

/// `attribute` (a class's or module's attribute) made to answer calls in Python's words
/// when it holds a function the kit recorded: the same kind of attribute around a function
/// of the same name and documentation; any other attribute as it is.
pybind11::object in_python_words(pybind11::handle attribute);

}  // namespace tarvensim_python::binding_kit
