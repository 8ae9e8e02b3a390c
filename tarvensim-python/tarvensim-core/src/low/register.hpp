#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::low {

inline constexpr const char* kLowDoc = "Low-level views of scene models and scene data.";

/// Fills the submodule `low`: `LowSceneModel`, `LowData`, the record and
/// enumeration classes, the ray casts, then `ConstraintDebugData`, in their listed order.
void fill_low(pybind11::module_& low);

}  // namespace tarvensim_python::low
