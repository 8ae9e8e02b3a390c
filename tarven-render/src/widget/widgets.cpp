/*
 * Keeps the client's own copy of its widgets and queues a command for each change, which
 * WidgetSyncSystem moves into the frame in the order the changes were made. Commands are not
 * merged: an add followed by a removal before the flush sends both.
 */
#include "tarven_render/widget/widgets.hpp"

#include <utility>
#include <vector>

#include "tarven_render/widget/remove_widget.hpp"

namespace tarven_render::widget {

WidgetId Widgets::add(Widget widget) {
  const WidgetId id{next_id_++};
  // Built before the move below, since the command copies the widget.
  commands_.push_back(new_command(widget, id));
  widgets_.insert_or_assign(id, std::move(widget));
  return id;
}

bool Widgets::replace(WidgetId id, Widget widget) {
  const auto found = widgets_.find(id);
  if (found == widgets_.end()) return false;
  commands_.push_back(update_command(widget, id));
  found->second = std::move(widget);
  return true;
}

bool Widgets::update(WidgetId id, camera_vp::CameraViewport viewport) { return replace(id, std::move(viewport)); }

bool Widgets::update_image_widget(WidgetId id, image_widget::ImageWidget image_widget) {
  return replace(id, std::move(image_widget));
}

void Widgets::remove_widget(WidgetId id) {
  // An unknown id queues nothing, so removing a widget twice sends one command.
  if (widgets_.erase(id) == 0) return;
  commands_.push_back(std::make_unique<RemoveWidget>(id));
}

void Widgets::clear() {
  // remove_widget erases from widgets_, which would invalidate the iterator of a loop over the map
  // itself, so the ids are copied first.
  std::vector<WidgetId> ids;
  for (const auto& [id, _] : widgets_) ids.push_back(id);
  for (const WidgetId id : ids) remove_widget(id);
}

const Widget* Widgets::get(WidgetId id) const {
  const auto found = widgets_.find(id);
  return found == widgets_.end() ? nullptr : &found->second;
}

// Leaves an empty list behind, so a command is handed out once.
command::CommandList Widgets::take_commands() { return std::exchange(commands_, {}); }

void WidgetSyncSystem::flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const {
  Widgets* widgets = states.state_mut<Widgets>();
  if (!widgets) return;
  for (std::unique_ptr<command::SyncCommand>& command : widgets->take_commands()) frame.push_back(std::move(command));
}

}  // namespace tarven_render::widget
