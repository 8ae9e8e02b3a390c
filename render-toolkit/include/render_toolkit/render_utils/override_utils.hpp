#pragma once

// The render mode of the application's one SystemCamera: the colour picture or one of the
// override products (segmentation ids, depth), and how the product is resolved for the
// screen. configure_system_camera keeps the camera's override pass at its target's size;
// SwitchCameraRenderModeCmd switches the mode; CameraRenderModeStatus remembers the mode
// last applied, reset to (true, 0) when all scenes are cleared.

#include <cstdint>
#include <optional>
#include <utility>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/image/image.hpp"
#include "basic_render/overrides.hpp"
#include "render_toolkit/scene/despawn_all_scenes.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::render_utils {

/// The render mode last applied to the system camera.
struct CameraRenderModeStatus {
  bool resolve = false;
  /// 0 colour, 1 segmentation (R32Uint image), 2 depth (R32Float image), others no image.
  std::uint8_t product = 0;
  bool operator==(const CameraRenderModeStatus&) const = default;
};

/// Switches the system camera to (`resolve`, `product`). Dropped unless there is exactly
/// one SystemCamera, and, for a product other than 0, until its target has a size.
struct SwitchCameraRenderModeCmd {
  bool resolve = false;
  std::uint8_t product = 0;
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

/// Empties both product slots of `pass`; product 1 puts `image` in the first, product 2
/// in the second, any other drops it.
void set_render_products(basic_render::OverridePass& pass, std::uint8_t product,
                         std::optional<app_framework::asset::Handle<app_framework::image::Image>> image);

/// The product image of `product` at `size`, added to `images`: R32Uint for 1, R32Float
/// for 2, none for other products; a render attachment that can be sampled and copied.
std::optional<app_framework::asset::Handle<app_framework::image::Image>> make_product_image(
    app_framework::asset::Assets<app_framework::image::Image>& images, std::uint8_t product,
    std::pair<std::uint32_t, std::uint32_t> size);

/// Gives the system camera a new override pass, its mode and multisampling off whenever its
/// target's size differs from the pass's (main world, Update).
void configure_system_camera(app_framework::ecs::World& main);

/// On RenderWorldEvent::Clean: CameraRenderModeStatus := (true, 0).
void render_world_reset(const app_framework::ecs::Trigger<scene::RenderWorldEvent>& trigger,
                        app_framework::ecs::Commands& commands);

}  // namespace render_toolkit::render_utils

TARVEN_TYPE_NAME(render_toolkit::render_utils::CameraRenderModeStatus,
                 "render_toolkit::render_utils::CameraRenderModeStatus");
TARVEN_TYPE_NAME(render_toolkit::render_utils::SwitchCameraRenderModeCmd,
                 "render_toolkit::render_utils::SwitchCameraRenderModeCmd");
