#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::osc {

inline constexpr const char* kOscDoc = "Operational-space control of link chains over the worlds of a SceneData.";

/// Fills the submodule `osc`: the class `OscSolver`.
void fill_osc(pybind11::module_& osc);

}  // namespace tarvensim_python::osc
