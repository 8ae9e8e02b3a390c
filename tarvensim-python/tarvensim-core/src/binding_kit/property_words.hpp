#pragma once

// The accessors of a class's properties answer in Python's words (arity_messages.hpp),
// as its methods do: each property whose getter, setter or deleter the kit recorded is
// replaced by one of the same kind and documentation around the functions that answer
// so, which refuse an instance whose value no constructor made (unmade_values.hpp)
// before pybind11 converts it.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Replaces the properties of `cls` (its own, not its bases') whose accessors the kit
/// recorded; a property replaced already is left as it is.
void use_python_words_in_properties(pybind11::handle cls);

}  // namespace tarvensim_python::binding_kit
