#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/screenshot.hpp"

namespace app_framework::render {

/// Captured pictures on their way from the GPU to the main world (a resource of both worlds).
struct ScreenshotChannel {
  struct Queue {
    std::mutex mutex;
    std::vector<std::pair<ecs::Entity, image::Image>> images;
  };
  std::shared_ptr<Queue> captured = std::make_shared<Queue>();
};

void extract_screenshots(ecs::World& render);
void capture_screenshots(ecs::World& render);
void deliver_screenshots(ecs::World& main);

}  // namespace app_framework::render
