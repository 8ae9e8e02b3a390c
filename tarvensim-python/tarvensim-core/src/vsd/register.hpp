#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::vsd {

inline constexpr const char* kVsdDoc = "Classes of the scene description.";

/// Adds the 114 listed classes of the scene description to `vsd`, in their fixed
/// order; a class's object is made on adding it. The first failure ends the call.
void register_classes(pybind11::module_& vsd);

}  // namespace tarvensim_python::vsd
