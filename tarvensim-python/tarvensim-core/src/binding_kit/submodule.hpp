#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Creates the submodule `name` of `parent` (an attribute of `parent`, its
/// `__name__` the dotted "parent.name") and enters it into `sys.modules` under
/// that dotted name, so that `import parent.name` finds it.
pybind11::module_ add_submodule(pybind11::module_& parent, const char* name, const char* doc);

}  // namespace tarvensim_python::binding_kit
