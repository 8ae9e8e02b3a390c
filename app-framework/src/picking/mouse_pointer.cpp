/*
 * Feeds the mouse into the pointer model once per run: cursor position into PointerLocation, held
 * buttons into PointerPress, and button changes into PointerInput messages. pointer_events later
 * turns those messages into presses, releases and clicks, so the order they are written in
 * matters.
 */
#include <array>
#include <utility>

#include "picking_systems.hpp"

namespace app_framework::picking {

namespace {

using input::MouseButton;
using Action = PointerInput::Action;

// Mouse buttons outside this table have no effect on the pointer.
constexpr std::array<std::pair<MouseButton, PointerButton>, 3> kButtons{{
    {MouseButton::Left, PointerButton::Primary},
    {MouseButton::Right, PointerButton::Secondary},
    {MouseButton::Middle, PointerButton::Middle},
}};

}  // namespace

void update_mouse_pointer(app::Res<input::ButtonInput<MouseButton>> buttons,
                          ecs::Query<std::tuple<ecs::Entity, window::Window>> windows,
                          ecs::Query<std::tuple<PointerId, ecs::Mut<PointerLocation>, ecs::Mut<PointerPress>>> pointers,
                          app::MessageWriter<PointerInput> input) {
  PointerLocation where;
  windows.for_each([&](ecs::Entity entity, const window::Window& w) {
    // The first window reporting a cursor wins. If none does, the location stays empty and the
    // pointer is nowhere.
    if (!where.location && w.cursor_position)
      where.location = Location{entity, {w.cursor_position->x, w.cursor_position->y}};
  });
  pointers.for_each([&](const PointerId& id, ecs::Mut<PointerLocation> location, ecs::Mut<PointerPress> press) {
    if (id != PointerId::mouse()) return;
    location.set_if_neq(where);
    PointerPress now;
    for (const auto& [mouse, button] : kButtons) {
      now.set(button, buttons->pressed(mouse));
      const bool down = buttons->just_pressed(mouse);
      const bool up = buttons->just_released(mouse);
      // Both within one frame: held now means it went up first, then down again.
      if (down && up && buttons->pressed(mouse)) {
        input.write({id, button, Action::Release});
        input.write({id, button, Action::Press});
      } else {
        // A quick tap that is down and up in one frame and no longer held is sent as Press, then
        // Release, so it can still become a click.
        if (down) input.write({id, button, Action::Press});
        if (up) input.write({id, button, Action::Release});
      }
    }
    // Starts from a fresh PointerPress, and writes the component just when the held buttons differ
    // from last time.
    press.set_if_neq(now);
  });
}

}  // namespace app_framework::picking
