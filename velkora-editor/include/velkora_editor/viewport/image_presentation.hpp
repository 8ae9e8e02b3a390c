#pragma once

// How a viewport shows a camera that renders into an image: the image, registered with
// the GUI bridge, painted into the pane as the viewport's ViewportImageScale says.

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/rect.hpp"

namespace velkora_editor::viewport {

/// Paints the image of the current camera of `viewport` into `pane` (clipped to it and
/// to the current clip rectangle) and records it in ViewportImagePresentation; with no
/// live image camera or no loaded image, clears the record. Without the GUI texture
/// table, paints nothing and keeps the record.
void present_image(app_framework::ecs::World& world, app_framework::ecs::Entity viewport,
                   const app_framework::tiles::Rect& pane);

/// Removes the entity's ViewportImagePresentation when it is live and has one.
void clear_image_presentation(app_framework::ecs::World& world, app_framework::ecs::Entity entity);

}  // namespace velkora_editor::viewport
