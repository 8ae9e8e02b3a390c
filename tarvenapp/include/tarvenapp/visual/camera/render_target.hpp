#pragma once

// The render target of a camera record's target word (tarvensim/plugins/camera/
// render_target.hpp): an image made for it, or the window.

#include <cstdint>
#include <optional>
#include <utility>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"

namespace tarvenapp::visual::camera {

/// Stands for the window where the application has none (a headless render service):
/// never alive, so a camera drawing into it draws nothing.
inline constexpr app_framework::ecs::Entity kNoWindow{~std::uint32_t{0}, ~std::uint32_t{0}};

/// For an image word: a new W × H sRGB RGBA8 image (no pixels, one mip, sampled and
/// drawn into, kept in both worlds) inserted under a reserved handle, as an image target
/// of scale factor 1, and false. For the window: `window` (kNoWindow when none) and true.
std::pair<app_framework::render::RenderTarget, bool> create_camera_render_target(
    std::uint64_t target, app_framework::asset::Assets<app_framework::image::Image>& images,
    std::optional<app_framework::ecs::Entity> window);

}  // namespace tarvenapp::visual::camera
