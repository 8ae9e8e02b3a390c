#pragma once

// The enumeration classes of `tarvensim.low`: the shape kinds of run-time colliders
// and the integration methods.

#include <pybind11/pybind11.h>

namespace tarvensim_python::low {

/// Adds `ColliderShape` (values 0 to 8, with `types()` and `type_names()`) and
/// `IntegrationType` (values 0 to 2) to the submodule `low`.
void add_low_enums(pybind11::module_& low);

}  // namespace tarvensim_python::low
