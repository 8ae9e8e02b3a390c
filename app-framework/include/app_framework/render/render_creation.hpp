#pragma once

#include <optional>
#include <string>

namespace app_framework::render {

/// How the render plug-in creates its device.
struct RenderCreation {
  std::string application_name = "tarven";
  /// Validation layer and error recorder; unset: on when TARVEN_VK_VALIDATION=1.
  std::optional<bool> validation = std::nullopt;
  /// Accept a device that runs on the CPU (lavapipe) when no GPU is present.
  bool allow_cpu_device = true;
  /// Enable VK_KHR_external_memory_fd (exportable buffers) when the device has it.
  bool external_memory = true;
  /// Where the Vulkan pipeline cache is kept between runs (unset: nowhere).
  std::optional<std::string> pipeline_cache_file = std::nullopt;
};

}  // namespace app_framework::render
