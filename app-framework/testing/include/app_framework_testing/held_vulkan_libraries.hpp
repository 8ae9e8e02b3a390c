#pragma once

// The Vulkan driver and layer the GPU and window tests run on, kept loaded until the
// process ends (testing/src/vulkan_libraries_held.cpp says why).

namespace app_framework_testing {

inline constexpr const char* held_vulkan_libraries[] = {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"};

}  // namespace app_framework_testing
