#pragma once

#include <string_view>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The name every submodule of the extension module is entered under, before the dot.
inline constexpr std::string_view kParentName = "tarvensim";

/// Enters `submodule` into the interpreter's module table (`sys.modules`) under
/// "<parent_name>.<short name>", the short name being the last dotted part of its
/// `__name__`, so that `import tarvensim.low` and `from tarvensim.low import ...`
/// find it. A failure prints the Python error to standard error and faults.
void fix_import(const pybind11::module_& submodule, std::string_view parent_name);

}  // namespace tarvensim_python::binding_kit
