#pragma once

// The typed signature pybind11 composes for a function from its C++ types and argument
// annotations ("(self: tarvensim.SceneModel, data: handle) -> None"). pybind11 shows it
// only as the first docstring line of a function made while signatures are on, which
// the module's functions are not (their docstrings carry their own text signature).
// So a second function is made from the same arguments with signatures on and user
// docstrings off, its docstring read, and the function dropped: the arguments are
// those the bound function is made from, so the compiler makes no other code for it.

#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The signature in the docstring "<name><signature>\n" of `function`.
std::string signature_in_doc(pybind11::handle function);

/// The typed signature of the function `pybind11::cpp_function(arguments...)` makes.
template <class... Arguments>
std::string typed_signature(Arguments&&... arguments) {
  pybind11::options options;
  options.enable_function_signatures();
  options.disable_user_defined_docstrings();
  const pybind11::cpp_function made(std::forward<Arguments>(arguments)...);
  return signature_in_doc(made);
}

}  // namespace tarvensim_python::binding_kit
