/*
 * Loads the CUDA driver library at run time and maps exported GPU buffers into CUDA addresses.
 * `load` resolves the entry points, and `import_buffer` initialises the driver when needed,
 * imports the descriptor and maps it. Results are kept by raw handle, successes in `cache_` and
 * failed mappings in `lost_`, because a descriptor can be handed to the driver only once.
 */
#include "dlpack_ext/cuda_context.hpp"

#include <dlfcn.h>

#include <cstdlib>

#include <fmt/format.h>

namespace tarvensim_python::dlpack_ext {

namespace {

// `dlsym` returns an untyped pointer, which is cast to the type of the field it fills; null means
// the library lacks the symbol.
template <class Function>
bool resolve(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

std::expected<void, DriverError> checked(driver::CUresult result) {
  if (result != 0) return std::unexpected(DriverError{CudaError{result}});
  return {};
}

}  // namespace

std::expected<std::unique_ptr<CudaContext>, std::string> CudaContext::load() {
  const char* chosen = std::getenv(kDriverVariable);
  // An environment variable that is set but empty counts as unset, so the default library is used.
  const char* path = chosen && *chosen ? chosen : kDriverLibrary;
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::unexpected(std::string(kNoDriver));
  EntryPoints driver{};
  const char* missing = nullptr;
  if (!resolve(library, "cuInit", driver.init)) missing = "cuInit";
  else if (!resolve(library, "cuCtxGetDevice", driver.ctx_get_device)) missing = "cuCtxGetDevice";
  else if (!resolve(library, "cuImportExternalMemory", driver.import_external_memory)) missing = "cuImportExternalMemory";
  else if (!resolve(library, "cuExternalMemoryGetMappedBuffer", driver.get_mapped_buffer))
    missing = "cuExternalMemoryGetMappedBuffer";
  else if (!resolve(library, "cuDestroyExternalMemory", driver.destroy_external_memory))
    missing = "cuDestroyExternalMemory";
  // The chain stops at the first symbol not found, and the library is closed here because no
  // `CudaContext` exists yet to own it.
  if (missing) {
    dlclose(library);
    return std::unexpected(fmt::format("{}: the driver has no {}", kNoDriver, missing));
  }
  return std::unique_ptr<CudaContext>(new CudaContext(library, driver));
}

// The library is closed last, since the destroy function lives in it. Buffer handles given out
// earlier do not keep their mapping alive beyond this point.
CudaContext::~CudaContext() {
  // Nothing can be reported from here: a failed destroy leaves only the driver's record.
  for (const auto& [raw_handle, imported] : cache_) (void)driver_.destroy_external_memory(imported->external_memory);
  cache_.clear();
  dlclose(library_);
}

std::expected<void, DriverError> CudaContext::initialise() {
  if (initialised_) return {};
  // `cuInit` has to succeed before other driver calls. The device query then needs a CUDA context
  // current on the calling thread, or it returns an error.
  if (auto done = checked(driver_.init(0)); !done) return done;
  driver::CUdevice device = -1;
  if (auto done = checked(driver_.ctx_get_device(&device)); !done) return done;
  initialised_ = device == 0;
  return {};
}

std::expected<std::shared_ptr<const ExternalBufferHandle>, DriverError> CudaContext::import_buffer(
    gpu_ext::BufferHandle& handle, std::uint64_t size) {
  if (const auto cached = cache_.find(handle.raw_handle()); cached != cache_.end()) return cached->second;
  // The driver already took this descriptor in an earlier call whose mapping failed, so it cannot
  // be imported again and the same error is returned.
  if (const auto lost = lost_.find(handle.raw_handle()); lost != lost_.end()) return std::unexpected(lost->second);
  if (auto ready = initialise(); !ready) return std::unexpected(ready.error());
  driver::ExternalMemoryHandleDesc import_desc{};
  import_desc.type = driver::kExternalMemoryHandleTypeOpaqueFd;
  import_desc.handle.fd = static_cast<int>(handle.raw_handle());
  import_desc.size = size;
  driver::CUexternalMemory memory = nullptr;
  // On failure the handle still owns its descriptor and nothing is recorded, so a later call can
  // try again.
  if (auto imported = checked(driver_.import_external_memory(&memory, &import_desc)); !imported)
    return std::unexpected(imported.error());
  // The driver closes the descriptor from now on.
  handle.mark_ownership_transferred();
  driver::ExternalMemoryBufferDesc buffer_desc{};
  buffer_desc.size = size;
  driver::CUdeviceptr address = 0;
  if (auto mapped = checked(driver_.get_mapped_buffer(&address, memory, &buffer_desc)); !mapped) {
    (void)driver_.destroy_external_memory(memory);
    // Records the error because ownership has already passed to the driver.
    lost_.emplace(handle.raw_handle(), mapped.error());
    return std::unexpected(mapped.error());
  }
  auto imported = std::make_shared<const ExternalBufferHandle>(ExternalBufferHandle{address, memory});
  cache_.emplace(handle.raw_handle(), imported);
  return imported;
}

}  // namespace tarvensim_python::dlpack_ext
