#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python {

/// Adds `_load_model_from_mjcf_urdf_file`, `load_mjcf_str`, `step`,
/// `forward_kinematic` and `real_dtype`, in that order.
void add_model_functions(pybind11::module_& module);

}  // namespace tarvensim_python
