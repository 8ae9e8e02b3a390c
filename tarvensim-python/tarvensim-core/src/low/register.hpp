#pragma once

#include <string_view>

#include <pybind11/pybind11.h>

namespace tarvensim_python::low {

/// Creates the submodule `low` of `parent` with the classes `LowData` and
/// `LowSceneModel`, and enters it into `sys.modules` as "<parent_name>.low".
void register_module(pybind11::module_& parent, std::string_view parent_name);

}  // namespace tarvensim_python::low
