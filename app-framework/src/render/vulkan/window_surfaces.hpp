#pragma once

// Window swapchains in the render world: one per window that has a system window, made
// at its physical size and recreated when that changes.
//   extract_windows     (ExtractSchedule)   the windows' handles, sizes and present modes
//   prepare_windows     (ManageViews, first) surfaces and swapchains; acquires each image
//   transition_windows  (Render, last)       the acquired images into the present layout
//   present_windows     (Cleanup, after the submission) waits for the frame, then presents
// Frames already wait for their predecessor (lavapipe advances only while waited on), so
// acquiring waits on a fence and presenting follows the finished frame: no semaphores.
// A surface that is lost (its window destroyed from outside, its display gone) ends that
// window's rendering: its swapchain and surface go, and the next extraction closes the
// window in the main world, as if it had been asked to close.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/texture.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::render {

struct ExtractedWindow {
  window::RawWindowHandle handle;
  std::uint32_t width = 0, height = 0;
  window::PresentMode present_mode = window::PresentMode::AutoVsync;
};

struct ExtractedWindows {
  std::map<ecs::Entity, ExtractedWindow> windows;
};

struct WindowSwapchain {
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<Texture>> textures;
  std::vector<std::shared_ptr<TextureView>> views;
  TextureFormat format = TextureFormat::Bgra8UnormSrgb;
  std::uint32_t width = 0, height = 0;
  window::PresentMode present_mode = window::PresentMode::AutoVsync;
  std::optional<std::uint32_t> acquired;
};

/// The swapchains by main-world window entity (a render-world resource).
class WindowSurfaces {
public:
  explicit WindowSurfaces(std::shared_ptr<RenderDevice> device);
  WindowSurfaces(WindowSurfaces&&) = default;
  WindowSurfaces& operator=(WindowSurfaces&&) = default;
  ~WindowSurfaces();

  /// The acquired image of `window` this frame.
  std::optional<ResolvedTarget> target(ecs::Entity window) const;

  std::shared_ptr<RenderDevice> device;
  std::map<ecs::Entity, WindowSwapchain> windows;
  /// Windows whose surface was lost, until the main world closed them.
  std::set<ecs::Entity> lost;
  /// How many swapchains were made (recreations included), for tests.
  std::uint64_t swapchains_made = 0;

  void destroy(WindowSwapchain& window);
  void destroy_all();
};

void extract_windows(ecs::World& render);
void prepare_windows(ecs::World& render);
void transition_windows(ecs::World& render);
void present_windows(ecs::World& render);

}  // namespace app_framework::render
