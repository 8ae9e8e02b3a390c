/*
 * Turns a failed driver load into a message on standard error and an empty optional, so the app
 * can run without tensor export.
 */
#include "dlpack_ext/py_cuda_context.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace tarvensim_python::dlpack_ext {

std::optional<PyCudaContext> PyCudaContext::create() {
  auto loaded = CudaContext::load();
  if (!loaded) {
    std::fputs(fmt::format("Failed to create CudaContext: {}\n", loaded.error()).c_str(), stderr);
    std::fflush(stderr);
    return std::nullopt;
  }
  return PyCudaContext{std::move(*loaded)};
}

}  // namespace tarvensim_python::dlpack_ext
