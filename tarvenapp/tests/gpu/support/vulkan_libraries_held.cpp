// The Vulkan loader unloads the driver and the validation layer with the last instance,
// and every capture and bake ends its own. Held for the life of the process, both stay
// mapped, so that the leak check of a sanitized run can scan their globals and name their
// frames (scripts/lsan-suppressions.txt matches them by library), as in the framework's
// and the baker's GPU tests; local scope keeps the layer's exported entry points from
// taking the loader's place.

#include <dlfcn.h>

#include <initializer_list>

namespace {

[[maybe_unused]] const bool vulkan_libraries_held = [] {
  for (const char* library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"})
    dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return true;
}();

}  // namespace
