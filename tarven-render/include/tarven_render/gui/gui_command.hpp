#pragma once

// Adds a user control to the control list of the editor's "Scenes" view, or takes one
// away, on the service.

#include <cstdint>
#include <variant>

#include "tarven_render/command/sync_command.hpp"
#include "velkora_editor/inspector/desc.hpp"

namespace tarven_render::gui {

class GuiCommand final : public command::SyncCommand {
public:
  struct Add {
    velkora_editor::inspector::desc::UIControl control;
  };
  struct Remove {
    std::uint64_t ctrl_id;
  };

  explicit GuiCommand(Add add) : change(std::move(add)) {}
  explicit GuiCommand(Remove remove) : change(remove) {}

  /// On the editor's `InspectorControls` (nothing without them): Add inserts the control
  /// into the scenes view's list (made when absent), a new id at the end, a known id in
  /// its place; Remove takes the id out of that list, the others keeping their order.
  void apply(app_framework::ecs::World& world) && override;

  std::variant<Add, Remove> change;
};

}  // namespace tarven_render::gui
