/*
 * Finds out whether a viewer window can be opened by trying what it needs, an X server connection
 * and a Vulkan device. Each check returns the reason for a failure as text, or nothing when it
 * passes.
 */
#include "tarvenapp/view/view_requirements.hpp"

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <fmt/format.h>

#include "app_framework/render/render_device.hpp"

namespace tarvenapp::view {

std::optional<std::string> missing_display() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no display: DISPLAY is not set";
  // A set variable alone proves little: `DISPLAY=:7` without a server behind it passes the test
  // above and fails here.
  Display* connection = XOpenDisplay(display);
  if (connection == nullptr) return fmt::format("no display: no X server answers on DISPLAY={}", display);
  XCloseDisplay(connection);
  return std::nullopt;
}

std::optional<std::string> missing_vulkan_device() {
  app_framework::render::RenderCreation creation;
  creation.application_name = "tarven-view";
  const auto device = app_framework::render::RenderDevice::create(creation);
  if (!device) return fmt::format("no Vulkan device: {}", device.error().text);
  if (!(*device)->has_swapchain()) return "no Vulkan device: the device cannot present to windows (no VK_KHR_swapchain)";
  return std::nullopt;
}

}  // namespace tarvenapp::view
