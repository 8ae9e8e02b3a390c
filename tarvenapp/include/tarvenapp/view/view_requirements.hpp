#pragma once

// What the viewer window needs of the machine, checked before the application starts,
// so that a missing display or GPU is one clear line instead of a failure deep inside
// the window shell or the renderer.

#include <optional>
#include <string>

namespace tarvenapp::view {

/// "no display: DISPLAY is not set", "no display: no X server answers on DISPLAY=<value>",
/// or none when an X server answers.
std::optional<std::string> missing_display();

/// "no Vulkan device: <reason>" when the renderer cannot create its device or the device
/// cannot present to windows, or none.
std::optional<std::string> missing_vulkan_device();

}  // namespace tarvenapp::view
