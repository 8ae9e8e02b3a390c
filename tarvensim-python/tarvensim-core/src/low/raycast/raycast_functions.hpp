#pragma once

// The immediate ray-cast functions of `tarvensim.low`: `raycast_closest`,
// `enable_immediate_raycast`, `is_immediate_raycast_enabled`, and the
// `raycast_closest` method of `RaycastInfo`.

#include <pybind11/pybind11.h>

namespace tarvensim_python::low::raycast {

/// Adds the classes `Ray`, `RaycastInfo`, `RaycastResult`, then the three functions.
void add_raycast(pybind11::module_& module);

}  // namespace tarvensim_python::low::raycast
