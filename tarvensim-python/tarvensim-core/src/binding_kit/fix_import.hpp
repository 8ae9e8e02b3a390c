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

/// Registers the submodule `name` of the extension module: creates the module
/// "<kParentName>.<name>" with `doc`, fills it with `fill`, adds it to `parent` as
/// the attribute `name`, then enters it into `sys.modules` (fix_import). An error of
/// `fill` propagates before anything is added to `parent`.
pybind11::module_ add_submodule(pybind11::module_& parent, const char* name, const char* doc,
                                void (*fill)(pybind11::module_&));

}  // namespace tarvensim_python::binding_kit
