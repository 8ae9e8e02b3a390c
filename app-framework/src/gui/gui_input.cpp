#include "gui_input.hpp"

#include <algorithm>
#include <cfloat>
#include <vector>

#include <imgui.h>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"

namespace app_framework::gui {

namespace {

template <class T>
std::vector<const T*> unread(ecs::World& world, std::size_t& cursor) {
  const auto* messages = world.get_resource<ecs::Messages<T>>();
  return messages ? messages->read(cursor) : std::vector<const T*>{};
}

/// ImGui's button index: 0 left, 1 right, 2 middle, 3 and 4 the extra ones.
int imgui_button(input::MouseButton button) {
  switch (button) {
    case input::MouseButton::Left: return 0;
    case input::MouseButton::Right: return 1;
    case input::MouseButton::Middle: return 2;
    case input::MouseButton::Back: return 3;
    case input::MouseButton::Forward: return 4;
    default: return -1;
  }
}

bool down(const ImGuiIO& io, input::KeyCode a, input::KeyCode b) {
  return io.KeysDown[static_cast<int>(a)] || io.KeysDown[static_cast<int>(b)];
}

}  // namespace

bool feed_input(ecs::World& world, GuiContext& context, ImGuiIO& io) {
  GuiContext::Cursors& at = context.cursors;
  bool any = false;
  for (std::size_t i = 0; i < context.pending_button_release.size(); ++i)
    if (std::exchange(context.pending_button_release[i], false)) io.MouseDown[i] = false;
  for (int key : std::exchange(context.pending_key_release, {})) io.KeysDown[key] = false;

  for (const window::CursorMoved* m : unread<window::CursorMoved>(world, at.cursor_moved)) {
    io.MousePos = ImVec2(m->position.x, m->position.y);
    any = true;
  }
  for ([[maybe_unused]] const window::CursorLeft* m : unread<window::CursorLeft>(world, at.cursor_left)) {
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    any = true;
  }
  std::array<bool, 5> pressed_now{};
  for (const input::MouseButtonInput* m : unread<input::MouseButtonInput>(world, at.buttons)) {
    any = true;
    const int b = imgui_button(m->button);
    if (b < 0) continue;
    if (m->state == input::ButtonState::Pressed) {
      io.MouseDown[b] = pressed_now[b] = true;
    } else if (pressed_now[b]) {
      context.pending_button_release[b] = true;
    } else {
      io.MouseDown[b] = false;
    }
  }
  for (const input::MouseWheel* m : unread<input::MouseWheel>(world, at.wheel)) {
    any = true;
    // ImGui scrolls about five lines per wheel unit; a pixel delta is scaled to that:
    // units = pixels / (5 · font size).
    const float per_unit = m->unit == input::MouseScrollUnit::Line ? 1.0f : 1.0f / (5.0f * io.Fonts->Fonts[0]->FontSize);
    io.MouseWheel += m->y * per_unit;
    io.MouseWheelH += m->x * per_unit;
  }
  std::vector<int> pressed_keys;
  for (const input::KeyboardInput* m : unread<input::KeyboardInput>(world, at.keys)) {
    any = true;
    const int key = static_cast<int>(m->key_code);
    if (m->state == input::ButtonState::Pressed) {
      io.KeysDown[key] = true;
      pressed_keys.push_back(key);
    } else if (std::ranges::find(pressed_keys, key) != pressed_keys.end()) {
      context.pending_key_release.push_back(key);
    } else {
      io.KeysDown[key] = false;
    }
  }
  using input::KeyCode;
  io.KeyCtrl = down(io, KeyCode::ControlLeft, KeyCode::ControlRight);
  io.KeyShift = down(io, KeyCode::ShiftLeft, KeyCode::ShiftRight);
  io.KeyAlt = down(io, KeyCode::AltLeft, KeyCode::AltRight);
  io.KeySuper = down(io, KeyCode::SuperLeft, KeyCode::SuperRight);
  for (const input::ReceivedCharacter* m : unread<input::ReceivedCharacter>(world, at.text)) {
    any = true;
    io.AddInputCharactersUTF8(m->text.c_str());
  }
  return any;
}

}  // namespace app_framework::gui
