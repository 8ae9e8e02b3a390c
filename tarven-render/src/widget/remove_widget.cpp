/*
 * Drops a widget's map entry and despawns its entity.
 */
#include "tarven_render/widget/remove_widget.hpp"

#include "tarven_render/widget/widget_entity_map.hpp"

namespace tarven_render::widget {

void RemoveWidget::apply(app_framework::ecs::World& world) && {
  auto entities = world.get_resource_mut<WidgetEntityMap>();
  if (!entities) return;
  const auto entity = entities->get_mut().remove(id_);
  // The entity may already be dead; its entry is gone either way.
  if (entity && world.is_alive(*entity)) world.despawn(*entity);
}

}  // namespace tarven_render::widget
