/*
 * Shows a viewport camera's rendered image inside its pane. present_image follows the viewport
 * entity to its camera, the camera to its image target and the target to a loaded image, then
 * makes sure the GUI has a texture for it, records that on the entity and draws it.
 */
#include "velkora_editor/viewport/image_presentation.hpp"

#include <imgui.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/tiles/tab_button.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"

namespace velkora_editor::viewport {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;
using app_framework::image::Image;

namespace {

/// The loaded image the current camera of `viewport` renders into, if any.
const Image* camera_image(const ecs::World& world, ecs::Entity viewport,
                          app_framework::asset::AssetId<Image>& id) {
  // Both the viewport and its bound camera may have been despawned, so each is checked before its
  // components are read.
  if (!world.is_alive(viewport)) return nullptr;
  const auto* binding = world.get<ViewportCameraBinding>(viewport);
  const std::optional<ecs::Entity> camera = binding ? binding->current_camera() : std::nullopt;
  if (!camera || !world.is_alive(*camera)) return nullptr;
  const auto* engine_camera = world.get<app_framework::render::Camera>(*camera);
  const auto* target =
      engine_camera ? std::get_if<app_framework::render::ImageTarget>(&engine_camera->target) : nullptr;
  const auto* images = world.get_resource<app_framework::asset::Assets<Image>>();
  if (!target || !images) return nullptr;
  // `id` is written even if the lookup below finds no loaded image, so it counts only when the
  // result is not null.
  id = target->handle.id();
  return images->get(id);
}

}  // namespace

void present_image(ecs::World& world, ecs::Entity viewport, const tiles::Rect& pane) {
  app_framework::asset::AssetId<Image> id;
  const Image* image = camera_image(world, viewport, id);
  // Dropping the component keeps it from naming an image that is no longer shown.
  if (!image) return clear_image_presentation(world, viewport);
  auto textures = world.get_resource_mut<app_framework::gui::GuiUserTextures>();
  if (!textures) return;
  std::optional<std::uint64_t> texture = textures->read().image_id(id);
  // Added on first use; later frames find the existing texture.
  if (!texture) texture = (*textures)->add_image(id);

  const ViewportImagePresentation presented{*texture, id};
  // Written only on a difference, so an unchanged image does not cause an insert each frame.
  if (const auto* current = world.get<ViewportImagePresentation>(viewport); !current || *current != presented)
    world.insert(viewport, presented);

  const auto* scale = world.get<ViewportImageScale>(viewport);
  const tiles::Rect drawn = image_rect(pane, image->width, image->height, scale ? *scale : ViewportImageScale{});
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Whatever rectangle image_rect returns for the scale, nothing is painted outside the pane.
  draw.PushClipRect(tiles::to_imgui(pane.min), tiles::to_imgui(pane.max), true);
  draw.AddImage(app_framework::gui::GuiUserTextures::texture_id(*texture), tiles::to_imgui(drawn.min),
                tiles::to_imgui(drawn.max), ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE);
  draw.PopClipRect();
}

void clear_image_presentation(ecs::World& world, ecs::Entity entity) {
  if (world.is_alive(entity)) world.remove<ViewportImagePresentation>(entity);
}

}  // namespace velkora_editor::viewport
