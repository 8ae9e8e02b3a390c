#pragma once

// A camera target's size in physical pixels as the main world knows it, so that
// main-world code can size images for a camera without waiting for the render world.

#include <cstdint>
#include <optional>
#include <utility>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/camera.hpp"

namespace app_framework::render {

/// (width, height) of `target`: a surface-less target's size, an image asset's, a
/// window's once it has a surface; none for a texture view (registered in the render
/// world only) and for an image or window that is not there (yet).
std::optional<std::pair<std::uint32_t, std::uint32_t>> physical_target_size(const ecs::World& main,
                                                                            const RenderTarget& target);

}  // namespace app_framework::render
