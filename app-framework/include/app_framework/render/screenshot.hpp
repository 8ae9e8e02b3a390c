#pragma once

// Screenshots: spawn an entity with a Screenshot of a render target; after the frame
// that draws it has finished on the GPU, the entity gets a ScreenshotCaptured trigger
// (observe it on the entity) with the target's pixels as an RGBA8 image (BGRA targets
// are converted), and is then despawned. `save_to_disk` is such an observer that
// writes the picture as PNG.
//
//   const Entity shot = world.spawn(Screenshot{ImageTarget{handle}});
//   ecs::observe<ScreenshotCaptured>(world, shot, save_to_disk("frame.png"));

#include <filesystem>
#include <functional>
#include <tuple>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/sync.hpp"

namespace app_framework::render {

struct Screenshot {
  using Required = std::tuple<SyncToRenderWorld>;
  RenderTarget target;
};

struct ScreenshotCaptured {
  image::Image image;
};

/// Writes an RGBA8 image to `path` as PNG; false (and logged) when that fails.
bool write_png(const std::filesystem::path& path, const image::Image& image);

/// Writes the captured image to `path` as PNG; a failure is logged.
std::function<void(const ecs::Trigger<ScreenshotCaptured>&, ecs::Commands&)> save_to_disk(std::filesystem::path path);

}  // namespace app_framework::render
