#include "window_surfaces.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/window/window_messages.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "vk_check.hpp"

// Last: Xlib's macros (None, Status, ...) must not reach the headers above.
#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

namespace app_framework::render {

namespace {

/// What a window's surface allows this frame: drawing, nothing until its swapchain is
/// made again (out of date, or no area to draw into), or nothing ever again (lost).
enum class Surface { Ready, OutOfDate, Lost };

VkPresentModeKHR pick_present_mode(VkPhysicalDevice physical, VkSurfaceKHR surface, window::PresentMode wanted) {
  std::uint32_t count = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, modes.data());
  auto offered = [&](VkPresentModeKHR m) { return std::ranges::find(modes, m) != modes.end(); };
  using window::PresentMode;
  switch (wanted) {
    case PresentMode::AutoNoVsync:
      if (offered(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
      if (offered(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
      break;
    case PresentMode::Immediate:
      if (offered(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
      break;
    case PresentMode::Mailbox:
      if (offered(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
      break;
    case PresentMode::AutoVsync:
    case PresentMode::Fifo:
      break;
  }
  return VK_PRESENT_MODE_FIFO_KHR;  // every surface offers it
}

std::pair<VkSurfaceFormatKHR, TextureFormat> pick_format(VkPhysicalDevice physical, VkSurfaceKHR surface) {
  std::uint32_t count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, formats.data());
  const std::pair<VkFormat, TextureFormat> preferred[] = {{VK_FORMAT_B8G8R8A8_SRGB, TextureFormat::Bgra8UnormSrgb},
                                                          {VK_FORMAT_R8G8B8A8_SRGB, TextureFormat::Rgba8UnormSrgb},
                                                          {VK_FORMAT_B8G8R8A8_UNORM, TextureFormat::Bgra8Unorm},
                                                          {VK_FORMAT_R8G8B8A8_UNORM, TextureFormat::Rgba8Unorm}};
  for (const auto& [vk, ours] : preferred)
    for (const VkSurfaceFormatKHR& f : formats)
      if (f.format == vk && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return {f, ours};
  tarven_utils::fault("The window surface offers no 8-bit RGBA or BGRA format");
}

/// Whether the X window is still there: a request about a destroyed one fails, and the
/// window shell's error handler passes over that failure.
bool x_window_exists(const ExtractedWindow& window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(static_cast<Display*>(window.handle.display), window.handle.x11_window, &attributes) != 0;
}

Surface make_swapchain(WindowSurfaces& surfaces, WindowSwapchain& w, const ExtractedWindow& wanted) {
  RenderDevice& device = *surfaces.device;
  VkDevice vk = device.device();
  VkBool32 supported = VK_FALSE;
  const VkResult asked =
      vkGetPhysicalDeviceSurfaceSupportKHR(device.physical_device(), device.queue_family(), w.surface, &supported);
  if (asked == VK_ERROR_SURFACE_LOST_KHR) return Surface::Lost;
  vk_check(asked, "vkGetPhysicalDeviceSurfaceSupportKHR");
  // The driver reads a window destroyed from outside as one it cannot present to.
  if (!supported && !x_window_exists(wanted)) return Surface::Lost;
  if (!supported) tarven_utils::fault("The render queue cannot present to the window");
  VkSurfaceCapabilitiesKHR caps;
  const VkResult queried = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device.physical_device(), w.surface, &caps);
  if (queried == VK_ERROR_SURFACE_LOST_KHR) return Surface::Lost;
  vk_check(queried, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
  // A window the display shrank to nothing has no image to draw into until it grows.
  if (caps.currentExtent.width == 0 || caps.currentExtent.height == 0) return Surface::OutOfDate;
  const auto [surface_format, format] = pick_format(device.physical_device(), w.surface);
  VkExtent2D extent{wanted.width, wanted.height};
  if (caps.currentExtent.width != UINT32_MAX) extent = caps.currentExtent;
  extent.width = std::clamp(extent.width, caps.minImageExtent.width, caps.maxImageExtent.width);
  extent.height = std::clamp(extent.height, caps.minImageExtent.height, caps.maxImageExtent.height);
  std::uint32_t images = caps.minImageCount + 1;
  if (caps.maxImageCount > 0) images = std::min(images, caps.maxImageCount);

  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = w.surface;
  info.minImageCount = images;
  info.imageFormat = surface_format.format;
  info.imageColorSpace = surface_format.colorSpace;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  info.presentMode = pick_present_mode(device.physical_device(), w.surface, wanted.present_mode);
  info.clipped = VK_TRUE;
  info.oldSwapchain = w.swapchain;
  VkSwapchainKHR made = VK_NULL_HANDLE;
  const VkResult created = vkCreateSwapchainKHR(vk, &info, nullptr, &made);
  if (created == VK_ERROR_SURFACE_LOST_KHR) return Surface::Lost;
  vk_check(created, "vkCreateSwapchainKHR");
  if (w.swapchain != VK_NULL_HANDLE) {
    device.wait_idle();
    w.views.clear();
    w.textures.clear();
    vkDestroySwapchainKHR(vk, w.swapchain, nullptr);
  }
  w.swapchain = made;
  ++surfaces.swapchains_made;
  std::uint32_t count = 0;
  vkGetSwapchainImagesKHR(vk, made, &count, nullptr);
  std::vector<VkImage> vk_images(count);
  vkGetSwapchainImagesKHR(vk, made, &count, vk_images.data());
  w.textures.clear();
  w.views.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    TextureDescriptor d;
    d.label = fmt::format("swapchain image {}", i);
    d.size = {extent.width, extent.height, 1};
    d.format = format;
    d.usage = TextureUsage::RenderAttachment | TextureUsage::CopySrc | TextureUsage::CopyDst;
    w.textures.push_back(Texture::wrap(device, vk_images[i], d));
    w.views.push_back(TextureView::create(w.textures.back()));
  }
  w.format = format;
  w.width = extent.width;
  w.height = extent.height;
  w.present_mode = wanted.present_mode;
  return Surface::Ready;
}

/// Acquires the next image, waiting on a fence for it to be ready.
Surface acquire(RenderDevice& device, WindowSwapchain& w) {
  VkDevice vk = device.device();
  auto fence_info = VkFenceCreateInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO, nullptr, 0};
  VkFence fence = VK_NULL_HANDLE;
  vk_check(vkCreateFence(vk, &fence_info, nullptr, &fence), "vkCreateFence");
  std::uint32_t index = 0;
  const VkResult r = vkAcquireNextImageKHR(vk, w.swapchain, UINT64_MAX, VK_NULL_HANDLE, fence, &index);
  if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) {
    device.wait_for_fence(fence, "the acquire of a swapchain image");
    w.acquired = index;
  }
  vkDestroyFence(vk, fence, nullptr);
  if (r == VK_ERROR_OUT_OF_DATE_KHR) return Surface::OutOfDate;
  if (r == VK_ERROR_SURFACE_LOST_KHR) return Surface::Lost;
  if (r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) vk_check(r, "vkAcquireNextImageKHR");
  return Surface::Ready;
}

/// The window's swapchain and surface go; the next extraction closes the window.
void lose_surface(WindowSurfaces& surfaces, ecs::Entity window) {
  surfaces.device->wait_idle();
  surfaces.destroy(surfaces.windows.at(window));
  surfaces.windows.erase(window);
  surfaces.lost.insert(window);
}

/// Windows whose surface was lost are closed: despawned in the main world, with a
/// WindowClosed message, so that the app goes on without them or exits as its exit
/// condition says.
void close_lost_windows(WindowSurfaces& surfaces, ecs::World& main) {
  for (const ecs::Entity entity : std::exchange(surfaces.lost, {})) {
    const window::Window* w = main.get<window::Window>(entity);
    if (!w) continue;
    TARVEN_LOG_WARN("app_framework::render",
                    "The surface of window \"{}\" is lost (the window was destroyed or its display went away): "
                    "closing the window",
                    w->title);
    main.despawn(entity);
    if (auto closed = main.get_resource_mut<ecs::Messages<window::WindowClosed>>()) (*closed)->write({entity});
  }
}

}  // namespace

WindowSurfaces::WindowSurfaces(std::shared_ptr<RenderDevice> d) : device(std::move(d)) {}

WindowSurfaces::~WindowSurfaces() { destroy_all(); }

void WindowSurfaces::destroy(WindowSwapchain& w) {
  if (!device) return;
  w.views.clear();
  w.textures.clear();
  if (w.swapchain != VK_NULL_HANDLE) vkDestroySwapchainKHR(device->device(), w.swapchain, nullptr);
  if (w.surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(device->instance(), w.surface, nullptr);
  w.swapchain = VK_NULL_HANDLE;
  w.surface = VK_NULL_HANDLE;
}

void WindowSurfaces::destroy_all() {
  if (!device || windows.empty()) return;
  device->wait_idle();
  for (auto& [entity, w] : windows) destroy(w);
  windows.clear();
}

std::optional<ResolvedTarget> WindowSurfaces::target(ecs::Entity window) const {
  const auto found = windows.find(window);
  if (found == windows.end() || !found->second.acquired) return std::nullopt;
  const WindowSwapchain& w = found->second;
  return ResolvedTarget{w.views[*w.acquired], w.format, w.width, w.height};
}

void extract_windows(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  if (render.contains_resource<WindowSurfaces>()) close_lost_windows(render.resource<WindowSurfaces>(), main);
  ExtractedWindows extracted;
  for (auto [entity, window, handle] :
       ecs::query<std::tuple<ecs::Entity, window::Window, window::RawWindowHandle>>(main).items())
    extracted.windows[entity] = {handle, window.resolution.physical_width, window.resolution.physical_height,
                                 window.present_mode};
  render.insert_resource(std::move(extracted));
}

void prepare_windows(ecs::World& render) {
  WindowSurfaces& surfaces = render.resource<WindowSurfaces>();
  if (!surfaces.device->has_swapchain()) return;
  const ExtractedWindows* extracted = render.get_resource<ExtractedWindows>();
  // Windows gone: their swapchains and surfaces go before the system windows do.
  for (auto it = surfaces.windows.begin(); it != surfaces.windows.end();) {
    if (extracted && extracted->windows.contains(it->first)) {
      it->second.acquired.reset();
      ++it;
      continue;
    }
    surfaces.device->wait_idle();
    surfaces.destroy(it->second);
    it = surfaces.windows.erase(it);
  }
  if (!extracted) return;
  for (const auto& [entity, wanted] : extracted->windows) {
    if (wanted.width == 0 || wanted.height == 0) continue;  // minimised
    WindowSwapchain& w = surfaces.windows[entity];
    if (w.surface == VK_NULL_HANDLE) {
      VkXlibSurfaceCreateInfoKHR info{};
      info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
      info.dpy = static_cast<Display*>(wanted.handle.display);
      info.window = wanted.handle.x11_window;
      vk_check(vkCreateXlibSurfaceKHR(surfaces.device->instance(), &info, nullptr, &w.surface),
               "vkCreateXlibSurfaceKHR");
    }
    Surface state = Surface::Ready;
    if (w.swapchain == VK_NULL_HANDLE || w.width != wanted.width || w.height != wanted.height ||
        w.present_mode != wanted.present_mode)
      state = make_swapchain(surfaces, w, wanted);
    if (state == Surface::Ready) state = acquire(*surfaces.device, w);
    if (state == Surface::OutOfDate) {
      state = make_swapchain(surfaces, w, wanted);
      if (state == Surface::Ready) state = acquire(*surfaces.device, w);
    }
    if (state == Surface::Lost) lose_surface(surfaces, entity);
  }
}

void transition_windows(ecs::World& render) {
  WindowSurfaces& surfaces = render.resource<WindowSurfaces>();
  CommandEncoder& encoder = command_encoder(render);
  for (auto& [entity, w] : surfaces.windows)
    if (w.acquired)
      encoder.use_texture(w.textures[*w.acquired], 0, 1, 0, 1, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                          Access{VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT, VK_ACCESS_2_NONE, false});
  encoder.flush_barriers();
}

void present_windows(ecs::World& render) {
  WindowSurfaces& surfaces = render.resource<WindowSurfaces>();
  RenderDevice& device = *surfaces.device;
  bool any = false;
  for (const auto& [entity, w] : surfaces.windows) any = any || w.acquired.has_value();
  if (!any) return;
  // The frame is done when presenting starts, so the present waits on nothing.
  device.wait_for(device.last_serial());
  std::vector<ecs::Entity> lost;
  for (auto& [entity, w] : surfaces.windows) {
    if (!w.acquired) continue;
    const std::uint32_t index = *w.acquired;
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.swapchainCount = 1;
    info.pSwapchains = &w.swapchain;
    info.pImageIndices = &index;
    const VkResult r = vkQueuePresentKHR(device.queue(), &info);
    // An out-of-date swapchain is made again next frame from the window's size.
    if (r == VK_ERROR_OUT_OF_DATE_KHR) w.width = 0;
    else if (r == VK_ERROR_SURFACE_LOST_KHR) lost.push_back(entity);
    else if (r != VK_SUBOPTIMAL_KHR) vk_check(r, "vkQueuePresentKHR");
    w.acquired.reset();
  }
  for (const ecs::Entity entity : lost) lose_surface(surfaces, entity);
}

}  // namespace app_framework::render
