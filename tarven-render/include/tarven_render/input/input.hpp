#pragma once

// What the user did in the service's window, as the client last heard it. The service
// sends the window's input when it changed (merging the changes of several frames while
// its event channel is full); the client merges all records received since its last
// sync, so the just-pressed and just-released sets, the control events and the mouse
// ray describe the time between two syncs.

#include <optional>
#include <set>

#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/inspector/inspector.hpp"

namespace tarven_render::input {

/// Merges `later`, the record of a later stretch of time (the buttons held at its end,
/// those pressed and those released within it), into `period`: each press and release
/// it holds happens once, a button both pressed and released going both ways from its
/// state in `period` (held: up, then down; free: down, then up), and then `period`
/// holds what `later` held at its end.
template <class T>
void merge_buttons(app_framework::input::ButtonInput<T>& period, const app_framework::input::ButtonInput<T>& later) {
  for (const T& button : later.get_just_pressed()) {
    if (!later.just_released(button)) {
      period.press(button);
    } else if (period.pressed(button)) {
      period.release(button);
      period.press(button);
    } else {
      period.press(button);
      period.release(button);
    }
  }
  for (const T& button : later.get_just_released())
    if (!later.just_pressed(button)) period.release(button);
  for (const T& button : later.get_pressed()) period.press(button);
  const std::set<T> held = period.get_pressed();
  for (const T& button : held)
    if (!later.pressed(button)) period.release(button);
}

/// Merges a later stretch's control events into `events`: clicks added, later toggle
/// values overwriting earlier ones.
void merge_ctrl_events(velkora_editor::inspector::InspectorEvents& events,
                       const velkora_editor::inspector::InspectorEvents& later);

/// Client state.
struct Input {
  app_framework::input::ButtonInput<app_framework::input::KeyCode> keyboard;
  app_framework::input::ButtonInput<app_framework::input::MouseButton> mouse;
  /// Controls clicked and toggles changed since the last clear.
  velkora_editor::inspector::InspectorEvents ctrl_events;
  /// The current value of every toggle; kept across clears.
  velkora_editor::inspector::InspectorState inspector_state;
  std::optional<app_framework::picking::Ray3d> mouse_ray;

  /// Merges one key record of the service (`merge_buttons`).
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
