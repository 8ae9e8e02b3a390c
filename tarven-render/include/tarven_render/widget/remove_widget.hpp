#pragma once

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/widget/widget_id.hpp"

namespace tarven_render::widget {

/// Forgets the widget on the service and despawns its entity, if it still lives.
class RemoveWidget final : public command::SyncCommand {
public:
  explicit RemoveWidget(WidgetId id) : id_(id) {}
  void apply(app_framework::ecs::World& world) && override;
  WidgetId id() const { return id_; }

private:
  WidgetId id_;
};

}  // namespace tarven_render::widget
