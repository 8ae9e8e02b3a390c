#pragma once

// The client's widgets: the current description of each under its id, and the commands
// their changes queue for the next sync, in call order. Only a render app with a window
// has this state.

#include <cstdint>
#include <map>

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_render/widget/widget.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::widget {

/// Client state.
class Widgets {
public:
  /// Stores `widget` under the next id and queues its creation.
  WidgetId add(Widget widget);
  /// Replaces the camera viewport `id` and queues its update; false, changing nothing,
  /// when `id` is not a widget.
  bool update(WidgetId id, camera_vp::CameraViewport viewport);
  /// The same for an image widget.
  bool update_image_widget(WidgetId id, image_widget::ImageWidget image_widget);
  /// Forgets `id` and queues its removal; nothing when `id` is not a widget.
  void remove_widget(WidgetId id);
  /// Removes every widget.
  void clear();

  /// The current description of `id`, or null.
  const Widget* get(WidgetId id) const;
  std::size_t len() const { return widgets_.size(); }
  /// The queued commands in call order, leaving none.
  command::CommandList take_commands();

private:
  bool replace(WidgetId id, Widget widget);

  command::CommandList commands_;
  std::map<WidgetId, Widget> widgets_;
  std::uint64_t next_id_ = 0;
};

/// Moves the queued widget commands, in order, to the end of the frame; adds nothing
/// when the app has no `Widgets`.
class WidgetSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const override;
};

}  // namespace tarven_render::widget

TARVEN_TYPE_NAME(tarven_render::widget::Widgets, "tarven_render::widget::Widgets");
TARVEN_TYPE_NAME(tarven_render::widget::WidgetSyncSystem, "tarven_render::widget::WidgetSyncSystem");
