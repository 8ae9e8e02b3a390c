#pragma once

// The toolbar's scene controls: reset every world (🔄, left Control + E) and reload the
// model file (🔁, left Control + R).

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"

namespace tarvenapp::ui::scene_controls {

class SceneControlButtons final : public velkora_editor::toolbar::EditorToolbarItem {
 public:
  std::string_view id() const override { return "scene_controls"; }
  std::string_view group() const override { return "simulation"; }
  /// Each button fires when clicked or, otherwise, when its key went down this frame
  /// while the left Control key is held (no other modifier counts); `ResetAllScenes` and
  /// `ReloadModelFile` are applied before it returns, reset first. Faults "scene control
  /// system params should be valid" without the keyboard state.
  void draw(app_framework::ecs::World& world) const override;
};

}  // namespace tarvenapp::ui::scene_controls

TARVEN_TYPE_NAME(tarvenapp::ui::scene_controls::SceneControlButtons,
                 "tarvenapp::ui::scene_controls::SceneControlButtons");
