// Linked into every GPU and window test executable (cmake/TarvenTargets.cmake), whether or
// not its tests use the GPU fixture: a render app's service makes and ends its own
// instance too.
//
// The Vulkan loader unloads the driver and the validation layer with the last instance.
// The leak check at exit could then neither scan their globals (it would report what
// they point to as lost) nor name their frames (scripts/lsan-suppressions.txt matches
// them by library). Held here for the life of the process, both stay mapped; local scope
// keeps the layer's exported entry points from taking the loader's place.

#include <dlfcn.h>

#include "app_framework_testing/held_vulkan_libraries.hpp"

namespace {

[[maybe_unused]] const bool vulkan_libraries_held = [] {
  for (const char* library : app_framework_testing::held_vulkan_libraries)
    dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return true;
}();

}  // namespace
