#pragma once

// What the user did in the service's window, as the client last heard it. The service
// sends the window's input every frame; the client merges all frames received since its
// last sync, so the just-pressed and just-released sets, the control events and the
// mouse ray describe the time between two syncs.

#include <optional>

#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/inspector/inspector.hpp"

namespace tarven_render::input {

/// Client state.
struct Input {
  app_framework::input::ButtonInput<app_framework::input::KeyCode> keyboard;
  app_framework::input::ButtonInput<app_framework::input::MouseButton> mouse;
  /// Controls clicked and toggles changed since the last clear.
  velkora_editor::inspector::InspectorEvents ctrl_events;
  /// The current value of every toggle; kept across clears.
  velkora_editor::inspector::InspectorState inspector_state;
  std::optional<app_framework::picking::Ray3d> mouse_ray;

  /// Merges one service frame's key record: its held keys are pressed (newly held ones
  /// also just pressed), its released keys released (if held, also just released). The
  /// frame's own just-pressed set is not used: a press is new against this period.
  void record_keyboard(const app_framework::input::ButtonInput<app_framework::input::KeyCode>& update);
  /// The same for mouse buttons.
  void record_mouse(const app_framework::input::ButtonInput<app_framework::input::MouseButton>& update);
  /// Merges one frame's control events: toggles into `inspector_state` and, with the
  /// clicks, into `ctrl_events`, later values overwriting earlier ones.
  void record_ctrl_events(const velkora_editor::inspector::InspectorEvents& events);

  /// Ends a period: the transitions, the control events and the ray go; held buttons
  /// and toggle values stay.
  void clear();
};

}  // namespace tarven_render::input

TARVEN_TYPE_NAME(tarven_render::input::Input, "tarven_render::input::Input");
