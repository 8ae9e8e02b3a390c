#pragma once

// DLPack capsules over imported buffers: a managed tensor of 32-bit floats on CUDA
// device 0 whose logical shape is [N, C, H, W] over channels-last memory, in a capsule
// named "dltensor". An unconsumed capsule frees its tensor when it goes; a consumer
// renames it and calls the deleter itself.

#include <array>
#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "dlpack_ext/cuda_context.hpp"

namespace tarvensim_python::dlpack_ext {

inline constexpr const char* kCapsuleName = "dltensor";

/// Raises Python's `Exception` with `message`, as every export failure does.
[[noreturn]] void raise_exception(const std::string& message);

/// Strides in elements of channels-last memory: [C·H·W, 1, W·C, C].
std::array<std::int64_t, 4> channels_last_strides(const std::array<std::int64_t, 4>& nchw);

/// The capsule of the f32 tensor `nchw` over `handle`'s buffer of `size` bytes, imported
/// through `context` (the cached import when there is one). A driver failure raises
/// Exception "Error when loading cuda dll: {CUresult name}".
pybind11::object create_f32_dlpack(CudaContext& context, gpu_ext::BufferHandle& handle, std::uint64_t size,
                                   const std::array<std::int64_t, 4>& nchw);

}  // namespace tarvensim_python::dlpack_ext
