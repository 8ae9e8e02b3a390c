/*
 * Spawns and updates the UI entities that show client images. Both commands reach the render image
 * through IdAssetMap, so the image must be registered there before its widget is applied. Creation
 * files the entity in WidgetEntityMap, where an update finds it again; a failed lookup logs a
 * warning and skips the command.
 */
#include "tarven_render/widget/image_widget/image_widget.hpp"

#include "../log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/widget/widget_entity_map.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"

namespace tarven_render::widget::image_widget {

namespace af = app_framework;

void CreateImageWidget::apply(af::ecs::World& world) && {
  auto& entities = world.resource<WidgetEntityMap>();
  const asset::Id<asset::image::Image> image_id = widget_.image->id();
  const asset::IdAssetMap::Entry* image = world.resource<asset::IdAssetMap>().find(image_id);
  if (!image) {
    TARVEN_LOG_WARN(kLogTarget, "ImageId {} not found in ImageIdAssetMap during image widget creation",
                    image_id.debug());
    return;
  }
  // Looked up before the spawn, so a world without a system camera gets neither an entity nor a
  // map entry.
  const auto camera = tarvenapp::world_ext::WorldHelper(world).get_system_camera_entity();
  if (!camera) {
    TARVEN_LOG_WARN(kLogTarget, "System camera not found during image widget creation");
    return;
  }
  entities.insert(id_, world.spawn(widget_.layout.node(), af::ui::ImageNode{image->image},
                                   af::ui::UiTargetCamera{*camera}));
}

void UpdateImageWidget::apply(af::ecs::World& world) && {
  const auto entity = world.resource<WidgetEntityMap>().find(id_);
  if (!entity) {
    TARVEN_LOG_WARN(kLogTarget, "Widget entity for WidgetId {} not found during update", id_.debug());
    return;
  }
  const asset::Id<asset::image::Image> image_id = widget_.image->id();
  const asset::IdAssetMap::Entry* image = world.resource<asset::IdAssetMap>().find(image_id);
  if (!image) {
    TARVEN_LOG_WARN(kLogTarget, "ImageId {} not found in ImageIdAssetMap during image widget update",
                    image_id.debug());
    return;
  }
  // Both components are checked before either is written: an entity lacking one stays untouched,
  // and the get_mut results below can be used directly.
  if (!world.has<af::ui::Node>(*entity) || !world.has<af::ui::ImageNode>(*entity)) return;
  // Rewrites the position and size fields only; other node settings survive the update.
  widget_.layout.place(world.get_mut<af::ui::Node>(*entity)->get_mut());
  world.get_mut<af::ui::ImageNode>(*entity)->get_mut().image = image->image;
}

}  // namespace tarven_render::widget::image_widget
