/*
 * Wires picking into the app: registers its messages and resources, orders its stages within
 * PreUpdate, spawns the mouse pointer and adds the core systems. Data flows from input through the
 * backends to hovering, all in one frame, which is why the sets form a strict sequence starting
 * after InputSystem.
 */
#include "app_framework/picking/picking_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/picking/events.hpp"
#include "picking_state.hpp"
#include "picking_systems.hpp"

namespace app_framework::picking {

void PickingPlugin::build(app::App& app) {
  app.add_message<PointerInput>()
      .add_message<PointerHits>()
      .add_message<Pointer<Over>>()
      .add_message<Pointer<Out>>()
      .add_message<Pointer<Press>>()
      .add_message<Pointer<Release>>()
      .add_message<Pointer<Click>>()
      .init_resource<HoverMap>()
      .init_resource<PreviousHoverMap>()
      .init_resource<PointerEventState>();
  app.configure_set(app::PreUpdate, app::set(PickingInput).after(input::InputSystem));
  // Backends such as mesh_picking join this set; they need the pointer's new location, and their
  // hits must be written before hovering is worked out.
  app.configure_set(app::PreUpdate, app::set(PickingBackend).after(PickingInput));
  app.configure_set(app::PreUpdate, app::set(PickingHover).after(PickingBackend));
  app.configure_set(app::PreUpdate, app::set(PickingPostHover).after(PickingHover));
  app.configure_set(app::PreUpdate, app::set(PickingLast).after(PickingPostHover));
  // update_mouse_pointer updates an existing entity and doesn't create one, so the mouse pointer
  // has to be spawned at startup.
  app.add_systems(app::Startup, app::system("spawn_mouse_pointer", [](ecs::Commands commands) {
                    commands.spawn(PointerId::mouse(), PointerLocation{}, PointerPress{});
                  }));
  app.add_systems(app::PreUpdate, app::system("update_mouse_pointer", update_mouse_pointer).in_set(PickingInput));
  // All three share one set, so the chain supplies their order: the map is rebuilt, events are
  // sent from its changes, then the interaction components follow.
  app.add_systems(app::PreUpdate, app::chain(app::system("update_hover", update_hover).in_set(PickingHover),
                                             app::system("pointer_events", pointer_events).in_set(PickingHover),
                                             app::system("update_interactions", update_interactions)
                                                 .in_set(PickingHover)));
}

}  // namespace app_framework::picking
