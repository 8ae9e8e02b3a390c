#pragma once

// The CUDA driver as the tensor export uses it: five entry points taken at run time
// from "libcuda.so.1", or from the file the environment variable TARVEN_CUDA_DRIVER
// names, and the imports of exported buffers, one per descriptor, kept until the
// context goes.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <unordered_map>

#include "dlpack_ext/cuda_driver_api.hpp"
#include "dlpack_ext/cuda_error.hpp"
#include "gpu_ext/handle.hpp"

namespace tarvensim_python::dlpack_ext {

inline constexpr const char* kDriverLibrary = "libcuda.so.1";
inline constexpr const char* kDriverVariable = "TARVEN_CUDA_DRIVER";
inline constexpr const char* kNoDriver = "Could not load cuda runtime library";

/// One imported buffer: its mapped device address and the driver's import.
struct ExternalBufferHandle {
  driver::CUdeviceptr device_ptr = 0;
  driver::CUexternalMemory external_memory = nullptr;
};

class CudaContext {
public:
  /// Loads the driver and its entry points; kNoDriver when no library loads, or the
  /// missing entry point's name.
  static std::expected<std::unique_ptr<CudaContext>, std::string> load();

  CudaContext(const CudaContext&) = delete;
  CudaContext& operator=(const CudaContext&) = delete;
  /// Destroys every cached import through the driver, then unloads it.
  ~CudaContext();

  /// The import of `handle`'s descriptor, mapped whole: the cached one, or a new one
  /// (the driver initialised first, once), after which the driver owns the descriptor.
  /// When mapping a new import fails the import is destroyed, and with it the
  /// descriptor the driver owned: later calls for that handle fail with the same
  /// error instead of handing the driver a closed (or reused) descriptor number.
  std::expected<std::shared_ptr<const ExternalBufferHandle>, DriverError> import_buffer(gpu_ext::BufferHandle& handle,
                                                                                       std::uint64_t size);

  std::size_t cached_imports() const { return cache_.size(); }

private:
  struct EntryPoints {
    driver::CuInit init;
    driver::CuCtxGetDevice ctx_get_device;
    driver::CuImportExternalMemory import_external_memory;
    driver::CuExternalMemoryGetMappedBuffer get_mapped_buffer;
    driver::CuDestroyExternalMemory destroy_external_memory;
  };

  CudaContext(void* library, EntryPoints driver) : library_(library), driver_(driver) {}
  std::expected<void, DriverError> initialise();

  void* library_;
  EntryPoints driver_;
  bool initialised_ = false;
  std::unordered_map<std::intptr_t, std::shared_ptr<const ExternalBufferHandle>> cache_;
  /// Descriptors given to the driver and lost with a failed mapping.
  std::unordered_map<std::intptr_t, DriverError> lost_;
};

}  // namespace tarvensim_python::dlpack_ext
