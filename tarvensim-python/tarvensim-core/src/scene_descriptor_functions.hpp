#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python {

/// Fills the submodule `tarvensim.vsd`: the loader functions `_from_mjcf_urdf_file`,
/// `from_str`, `from_msgpack` and `build`, then the scene-descriptor classes.
void fill_vsd(pybind11::module_& vsd);

}  // namespace tarvensim_python
