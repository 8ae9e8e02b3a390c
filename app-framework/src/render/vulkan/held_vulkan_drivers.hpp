#pragma once

namespace app_framework::render {

/// Keeps every Vulkan driver the loader has loaded in this process loaded until the
/// process ends. The loader unloads its drivers with the last instance, and a driver's
/// process-wide state goes with it unfreed: lavapipe's 10 MiB executable code heap (and
/// its 112-byte record) was mapped afresh, and the old one lost, on every device made
/// after the last one ended. Held, a driver loaded again finds its own state.
void hold_loaded_vulkan_drivers();

}  // namespace app_framework::render
