#pragma once

#include <map>
#include <optional>

#include "app_framework/ecs/entity.hpp"
#include "tarven_render/widget/widget_id.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::widget {

/// Service resource: the UI entity of each widget the service made.
class WidgetEntityMap {
public:
  /// Records `id` → `entity`, replacing an earlier entity under the same id.
  void insert(WidgetId id, app_framework::ecs::Entity entity) { entities_.insert_or_assign(id, entity); }
  std::optional<app_framework::ecs::Entity> find(WidgetId id) const {
    const auto found = entities_.find(id);
    return found == entities_.end() ? std::nullopt : std::optional(found->second);
  }
  /// Forgets `id`; the entity it mapped to, if any.
  std::optional<app_framework::ecs::Entity> remove(WidgetId id) {
    const auto found = entities_.find(id);
    if (found == entities_.end()) return std::nullopt;
    const app_framework::ecs::Entity entity = found->second;
    entities_.erase(found);
    return entity;
  }
  std::size_t len() const { return entities_.size(); }

private:
  std::map<WidgetId, app_framework::ecs::Entity> entities_;
};

}  // namespace tarven_render::widget

TARVEN_TYPE_NAME(tarven_render::widget::WidgetEntityMap, "tarven_render::widget::WidgetEntityMap");
