/*
 * Brings input reported by the service into the client's Input state when the client applies the
 * events. Buttons and inspector controls go through Input's record methods, while the ray is
 * stored directly.
 */
#include "tarven_render/service/service_events.hpp"

#include "tarven_render/input/input.hpp"

namespace tarven_render::service {

void KeyboardInputUpdate::apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer&) && {
  states.require_mut<input::Input>().record_keyboard(update);
}

void MouseButtonInputUpdate::apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer&) && {
  states.require_mut<input::Input>().record_mouse(update);
}

void MouseRayUpdate::apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer&) && {
  // A newer ray replaces the previous one, so just the last click's ray remains.
  states.require_mut<input::Input>().mouse_ray = ray;
}

void InspectorUpdate::apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer&) && {
  states.require_mut<input::Input>().record_ctrl_events(events);
}

}  // namespace tarven_render::service
