#pragma once

// The part of the CUDA driver API the tensor export calls, declared here by its
// documented C ABI: the driver is only ever loaded at run time, never linked.

#include <cstdint>

namespace tarvensim_python::dlpack_ext::driver {

using CUresult = int;
using CUdevice = int;
using CUdeviceptr = unsigned long long;
using CUexternalMemory = struct CUextMemory_st*;

inline constexpr int kExternalMemoryHandleTypeOpaqueFd = 1;

/// CUDA_EXTERNAL_MEMORY_HANDLE_DESC.
struct ExternalMemoryHandleDesc {
  int type;
  union {
    int fd;
    struct {
      void* handle;
      const void* name;
    } win32;
    const void* nv_sci_buf_object;
  } handle;
  unsigned long long size;
  unsigned int flags;
  unsigned int reserved[16];
};

/// CUDA_EXTERNAL_MEMORY_BUFFER_DESC.
struct ExternalMemoryBufferDesc {
  unsigned long long offset;
  unsigned long long size;
  unsigned int flags;
  unsigned int reserved[16];
};

using CuInit = CUresult (*)(unsigned int flags);
using CuCtxGetDevice = CUresult (*)(CUdevice* device);
using CuImportExternalMemory = CUresult (*)(CUexternalMemory* memory, const ExternalMemoryHandleDesc* desc);
using CuExternalMemoryGetMappedBuffer = CUresult (*)(CUdeviceptr* address, CUexternalMemory memory,
                                                     const ExternalMemoryBufferDesc* desc);
using CuDestroyExternalMemory = CUresult (*)(CUexternalMemory memory);

}  // namespace tarvensim_python::dlpack_ext::driver
