#pragma once

// What the service window's user did in one frame, sent to the client every frame of a
// windowed service and merged there into its Input state.

#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "tarven_render/command/service_event.hpp"
#include "velkora_editor/inspector/inspector.hpp"

namespace tarven_render::service {

struct KeyboardInputUpdate final : command::ServiceEvent {
  explicit KeyboardInputUpdate(app_framework::input::ButtonInput<app_framework::input::KeyCode> update)
      : update(std::move(update)) {}
  void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer& events) && override;

  app_framework::input::ButtonInput<app_framework::input::KeyCode> update;
};

struct MouseButtonInputUpdate final : command::ServiceEvent {
  explicit MouseButtonInputUpdate(app_framework::input::ButtonInput<app_framework::input::MouseButton> update)
      : update(std::move(update)) {}
  void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer& events) && override;

  app_framework::input::ButtonInput<app_framework::input::MouseButton> update;
};

/// The world ray through the cursor of a left click.
struct MouseRayUpdate final : command::ServiceEvent {
  explicit MouseRayUpdate(app_framework::picking::Ray3d ray) : ray(ray) {}
  void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer& events) && override;

  app_framework::picking::Ray3d ray;
};

/// The inspector's control events of one frame.
struct InspectorUpdate final : command::ServiceEvent {
  explicit InspectorUpdate(velkora_editor::inspector::InspectorEvents events) : events(std::move(events)) {}
  void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer& events) && override;

  velkora_editor::inspector::InspectorEvents events;
};

}  // namespace tarven_render::service
