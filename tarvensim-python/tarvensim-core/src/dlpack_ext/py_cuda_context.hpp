#pragma once

// The CUDA context a batch-render app carries for the tensor export.

#include <memory>
#include <optional>

#include "dlpack_ext/cuda_context.hpp"

namespace tarvensim_python::dlpack_ext {

struct PyCudaContext {
  std::unique_ptr<CudaContext> context;

  /// A context over the loaded driver; none, after printing "Failed to create
  /// CudaContext: {why}\n" to standard error, when the driver cannot be loaded.
  static std::optional<PyCudaContext> create();
};

}  // namespace tarvensim_python::dlpack_ext
