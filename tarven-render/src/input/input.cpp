#include "tarven_render/input/input.hpp"

namespace tarven_render::input {

namespace {

template <class T>
void record_buttons(app_framework::input::ButtonInput<T>& period, const app_framework::input::ButtonInput<T>& frame) {
  for (const T& button : frame.get_pressed()) period.press(button);
  for (const T& button : frame.get_just_released()) period.release(button);
}

}  // namespace

void Input::record_keyboard(const app_framework::input::ButtonInput<app_framework::input::KeyCode>& update) {
  record_buttons(keyboard, update);
}

void Input::record_mouse(const app_framework::input::ButtonInput<app_framework::input::MouseButton>& update) {
  record_buttons(mouse, update);
}

void Input::record_ctrl_events(const velkora_editor::inspector::InspectorEvents& events) {
  inspector_state.apply_events(events);
  ctrl_events.clicked.insert(events.clicked.begin(), events.clicked.end());
  for (const auto& [id, value] : events.changed) ctrl_events.changed[id] = value;
}

void Input::clear() {
  keyboard.clear();
  mouse.clear();
  mouse_ray.reset();
  ctrl_events.clear();
}

}  // namespace tarven_render::input
