#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::vsd {

inline constexpr const char* kVsdDoc = "Classes of the scene description.";

/// Fills the submodule `vsd`: the enumeration class `DampingType`.
void fill_vsd(pybind11::module_& vsd);

}  // namespace tarvensim_python::vsd
