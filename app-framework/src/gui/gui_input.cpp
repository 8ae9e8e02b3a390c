#include "gui_input.hpp"

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"

namespace app_framework::gui {

namespace {

using Queue = GuiInputQueue;

template <class T>
std::vector<ecs::OrderedMessage<T>> unread(ecs::World& world, std::size_t& cursor) {
  const auto* messages = world.get_resource<ecs::Messages<T>>();
  return messages ? messages->read_ordered(cursor) : std::vector<ecs::OrderedMessage<T>>{};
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

/// Appends the messages since the last pass to the queue, in the order they were written.
void take_messages(ecs::World& world, GuiContext& context, const ImGuiIO& io, double now) {
  GuiContext::Cursors& at = context.cursors;
  std::vector<std::pair<std::uint64_t, decltype(Queue::Event::what)>> arrived;
  for (const auto& [order, m] : unread<window::CursorMoved>(world, at.cursor_moved))
    arrived.emplace_back(order, Queue::Move{m->position.x, m->position.y});
  for (const auto& [order, m] : unread<window::CursorLeft>(world, at.cursor_left))
    arrived.emplace_back(order, Queue::Move{-FLT_MAX, -FLT_MAX});
  for (const auto& [order, m] : unread<input::MouseButtonInput>(world, at.buttons))
    if (const int b = imgui_button(m->button); b >= 0)
      arrived.emplace_back(order, Queue::Button{b, m->state == input::ButtonState::Pressed});
  for (const auto& [order, m] : unread<input::MouseWheel>(world, at.wheel)) {
    // ImGui scrolls about five lines per wheel unit; a pixel delta is scaled to that:
    // units = pixels / (5 · font size).
    const float per_unit = m->unit == input::MouseScrollUnit::Line ? 1.0f : 1.0f / (5.0f * io.Fonts->Fonts[0]->FontSize);
    arrived.emplace_back(order, Queue::Wheel{m->x * per_unit, m->y * per_unit});
  }
  for (const auto& [order, m] : unread<input::KeyboardInput>(world, at.keys))
    arrived.emplace_back(order, Queue::Key{static_cast<int>(m->key_code), m->state == input::ButtonState::Pressed});
  for (const auto& [order, m] : unread<input::ReceivedCharacter>(world, at.text))
    arrived.emplace_back(order, Queue::Text{m->text});
  std::ranges::sort(arrived, {}, &decltype(arrived)::value_type::first);
  for (auto& [order, what] : arrived) context.input.events.push_back({std::move(what), now});
}

/// ImGui counts a second press as a double click when its frame comes soon enough after
/// the frame of the first. A press that waited in the queue happened when it arrived: so
/// while ImGui keeps the previous press as a first click, its time is set back to make
/// the gap between the two frames the gap between their arrivals,
///   clicked_time = now − (arrived − previous arrived).
void hand_over_press(Queue& queue, ImGuiIO& io, int b, double arrived, double now) {
  Queue::Press& last = queue.last_press[b];
  if (io.MouseClickedTime[b] == last.handed_over) io.MouseClickedTime[b] = now - (arrived - last.arrived);
  last = {arrived, now};
}

/// Hands ImGui the queued events in order up to the first that must wait for the next
/// frame: a second change of a button or key, or a pointer move after a button changed
/// (ImGui takes a press or release to happen where the pointer is in that frame). A press
/// of a held button or key (a key's repeat) changes nothing and waits for nothing; wheel
/// steps and text never wait.
void hand_over(Queue& queue, ImGuiIO& io, double now) {
  std::bitset<5> buttons_changed;
  std::bitset<IM_ARRAYSIZE(ImGuiIO::KeysDown)> keys_changed;
  while (!queue.events.empty()) {
    const Queue::Event& event = queue.events.front();
    if (const auto* move = std::get_if<Queue::Move>(&event.what)) {
      if (buttons_changed.any()) return;
      io.MousePos = ImVec2(move->x, move->y);
    } else if (const auto* button = std::get_if<Queue::Button>(&event.what)) {
      if (io.MouseDown[button->button] != button->down) {
        if (buttons_changed[button->button]) return;
        buttons_changed[button->button] = true;
        io.MouseDown[button->button] = button->down;
        if (button->down) hand_over_press(queue, io, button->button, event.arrived, now);
      }
    } else if (const auto* wheel = std::get_if<Queue::Wheel>(&event.what)) {
      io.MouseWheel += wheel->y;
      io.MouseWheelH += wheel->x;
    } else if (const auto* key = std::get_if<Queue::Key>(&event.what)) {
      if (key->key >= 0 && key->key < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[key->key] != key->down) {
        if (keys_changed[key->key]) return;
        keys_changed[key->key] = true;
        io.KeysDown[key->key] = key->down;
      }
    } else {
      io.AddInputCharactersUTF8(std::get<Queue::Text>(event.what).utf8.c_str());
    }
    queue.events.pop_front();
  }
}

bool down(const ImGuiIO& io, input::KeyCode a, input::KeyCode b) {
  return io.KeysDown[static_cast<int>(a)] || io.KeysDown[static_cast<int>(b)];
}

}  // namespace

bool feed_input(ecs::World& world, GuiContext& context, ImGuiIO& io) {
  // The time NewFrame gives this frame.
  const double now = ImGui::GetTime() + io.DeltaTime;
  take_messages(world, context, io, now);
  const bool any = !context.input.events.empty();
  hand_over(context.input, io, now);
  using input::KeyCode;
  io.KeyCtrl = down(io, KeyCode::ControlLeft, KeyCode::ControlRight);
  io.KeyShift = down(io, KeyCode::ShiftLeft, KeyCode::ShiftRight);
  io.KeyAlt = down(io, KeyCode::AltLeft, KeyCode::AltRight);
  io.KeySuper = down(io, KeyCode::SuperLeft, KeyCode::SuperRight);
  return any;
}

}  // namespace app_framework::gui
