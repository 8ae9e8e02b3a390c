#pragma once

// The submodule `tarvensim.render._exper`: `Tensor`, the description of one exported
// batch buffer, which `to_dlpack` hands to machine-learning frameworks without a copy,
// and `image_to_tensor`, which makes one from a captured batch image.

#include <array>
#include <cstdint>

#include <pybind11/pybind11.h>

#include "gpu_ext/extension.hpp"

namespace tarvensim_python::dlpack_ext {

struct PyTensor {
  gpu_ext::ExportBuffer buffer;
  /// The `RenderApp` that captured it, kept alive with its CUDA context.
  pybind11::object app;
};

/// [N, C, H, W] of either layout tag.
std::array<std::int64_t, 4> logical_shape(const gpu_ext::DataShape& shape);

/// Creates "_exper" with `Tensor` and `image_to_tensor`, attaches it to `render` and
/// enters it into the module table as "<render's name>._exper".
pybind11::module_ register_exper_submodule(pybind11::module_& render);

}  // namespace tarvensim_python::dlpack_ext
