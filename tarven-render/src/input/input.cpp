/*
 * Gathers keyboard, mouse and control reports until clear() is called, so several reports add up
 * instead of replacing each other.
 */
#include "tarven_render/input/input.hpp"

namespace tarven_render::input {

void merge_ctrl_events(velkora_editor::inspector::InspectorEvents& events,
                       const velkora_editor::inspector::InspectorEvents& later) {
  events.clicked.insert(later.clicked.begin(), later.clicked.end());
  // The later value wins: control 7 changed to true and then to false is kept as false.
  for (const auto& [id, value] : later.changed) events.changed[id] = value;
}

void Input::record_keyboard(const app_framework::input::ButtonInput<app_framework::input::KeyCode>& update) {
  merge_buttons(keyboard, update);
}

void Input::record_mouse(const app_framework::input::ButtonInput<app_framework::input::MouseButton>& update) {
  merge_buttons(mouse, update);
}

void Input::record_ctrl_events(const velkora_editor::inspector::InspectorEvents& events) {
  inspector_state.apply_events(events);
  merge_ctrl_events(ctrl_events, events);
}

// Leaves inspector_state alone, because it holds the controls' current values rather than what
// happened since the last clear.
void Input::clear() {
  keyboard.clear();
  mouse.clear();
  mouse_ray.reset();
  ctrl_events.clear();
}

}  // namespace tarven_render::input
