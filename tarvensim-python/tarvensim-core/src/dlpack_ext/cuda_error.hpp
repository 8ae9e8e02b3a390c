#pragma once

// The driver's result codes by name, and the error of a failed driver call.

#include <string>

#include "dlpack_ext/cuda_driver_api.hpp"

namespace tarvensim_python::dlpack_ext {

struct CudaError {
  driver::CUresult code = 0;

  /// The code's name in the driver API ("CUDA_ERROR_INVALID_VALUE"); a code the API
  /// does not name reads "CUDA_ERROR_UNKNOWN({code})".
  std::string name() const;
  /// The debug form: the name.
  std::string debug() const { return name(); }
  bool operator==(const CudaError&) const = default;
};

struct DriverError {
  CudaError error;

  /// "DriverError(CUDA_ERROR_...)".
  std::string debug() const { return "DriverError(" + error.name() + ")"; }
  /// The code's name.
  std::string display() const { return error.name(); }
  bool operator==(const DriverError&) const = default;
};

}  // namespace tarvensim_python::dlpack_ext
