#include "held_vulkan_drivers.hpp"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <string>
#include <vector>

namespace app_framework::render {

namespace {

/// The loader's entry point into a driver (loader interface 2 and later).
constexpr const char* kDriverEntry = "vk_icdGetInstanceProcAddr";

std::vector<std::string> loaded_object_paths() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

/// Whether the object at `path` (loaded as `handle`) defines the driver entry itself,
/// not through one of its dependencies.
bool defines_driver_entry(void* handle, const std::string& path) {
  void* entry = dlsym(handle, kDriverEntry);
  Dl_info where;
  return entry && dladdr(entry, &where) != 0 && where.dli_fname && path == where.dli_fname;
}

}  // namespace

void hold_loaded_vulkan_drivers() {
  // Collected first: dlopen is not called from inside dl_iterate_phdr's walk.
  for (const std::string& path : loaded_object_paths()) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) continue;
    if (defines_driver_entry(handle, path)) {
      // RTLD_NODELETE on an object already loaded marks it never to be unloaded.
      if (void* held = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(held);
    }
    dlclose(handle);
  }
}

}  // namespace app_framework::render
